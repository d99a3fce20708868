#include "settings/factor_text.h"

#include <locale>
#include <sstream>
#include <string>

namespace mirrowen {

bool ParseFactorText(const char16_t* text, std::size_t length, double* value) noexcept {
    try {
        // Each UTF-16 unit becomes one wide character; digits, signs and
        // white space are all single units.
        std::wistringstream in(std::wstring(text, text + length));
        in.imbue(std::locale::classic());
        double number = 0.0;
        in >> number;  // a failed extraction stores 0; the stream's state does not matter
        *value = number;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace mirrowen
