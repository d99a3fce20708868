// SPDX-License-Identifier: MIT
// One step of work in a C image library that reports errors by a longjmp
// from its error handler (libpng, libjpeg) back to a setjmp.
//
// C++ allows such a jump only where a throw would destroy nothing. So the
// setjmp sits in RunLibraryStep, whose frame holds no object, and each step
// is a lambda that only calls the library with memory obtained beforehand:
// it holds nothing that needs destroying and calls nothing that throws. The
// jump then passes over the library's C frames and the step's alone, and
// every C++ object lives in the caller, outside the jump.
#ifndef MIRROWEN_CLI_FORMATS_CORE_LIBRARY_STEP_H
#define MIRROWEN_CLI_FORMATS_CORE_LIBRARY_STEP_H

#include <csetjmp>

namespace mirrowen_cli {

// Runs `step`; false when the library's error handler jumped to `jump`.
template <typename Step>
bool RunLibraryStep(std::jmp_buf& jump, const Step& step) {
    if (setjmp(jump) != 0) {
        return false;
    }
    step();
    return true;
}

}  // namespace mirrowen_cli

#endif
