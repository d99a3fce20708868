// SPDX-License-Identifier: MIT
// Output files under the faults of real use, outside Windows: a full file
// system (a file-size limit, and a small tmpfs where the test may mount
// one) and writers killed with SIGKILL keep the old output byte for byte
// and leave nothing beside it; permissions, owners and links are kept;
// FIFOs are written directly; a killed writer's leftover is removed and a
// living one's left alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "chart_files.h"
#include "cli/platform/output_file.h"
#include "target_program.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif

namespace {

namespace fs = std::filesystem;

// The old output: as large as the test chart, a pattern no writer makes.
Bytes OldOutput() {
    Bytes bytes(294966);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Writes `size` bytes of `value` to `out` through an OutputFile, in pieces
// of 4096 bytes; "" when it was committed, else what failed.
std::string WriteVersion(const std::string& out, std::uint8_t value, std::size_t size) {
    mirrowen_cli::OutputFile file;
    std::string error;
    if (!file.Open(out, &error)) {
        return "open: " + error;
    }
    const Bytes piece(4096, value);
    for (std::size_t done = 0; done < size; done += piece.size()) {
        file.Write(piece.data(), std::min(piece.size(), size - done));
    }
    return file.Commit(&error) ? "" : error;
}

// Runs `body` in a child process; what it returns (empty: all went as
// expected) comes back through a pipe. A child that exits with 77 could not
// prepare its part: `*skipped` is then set.
std::string InChild(const std::function<std::string()>& body, bool* skipped = nullptr) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string said = body();
        const bool skip = said.rfind("skip: ", 0) == 0;
        if (write(channel[1], said.data(), said.size()) < 0) {
            _exit(2);
        }
        _exit(skip ? 77 : 0);
    }
    close(channel[1]);
    std::string said;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(channel[0], chunk, sizeof chunk)) > 0) {
        said.append(chunk, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (skipped != nullptr) {
        *skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    }
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 77)) {
        return "the child ended with status " + std::to_string(status) + ": " + said;
    }
    return said;
}

// Runs the mirrowen program with `args` (through the emulator of a cross
// build); its exit code.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> words = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What fills the file system: an OutputFile written in pieces, or the
// mirrowen program writing its chart (through the same class).
enum class Writer { kPieces, kProgram };

// "" when writing over `out` (holding OldOutput()) failed as it must: the
// old output byte for byte and nothing else in its folder.
std::string FailsKeepingTheOld(const std::string& out, Writer writer) {
    std::string result;
    if (writer == Writer::kPieces) {
        const std::string error = WriteVersion(out, 0xAA, 4 * 294966);
        if (error.empty()) {
            result = "the write did not fail; ";
        }
    } else if (RunProgram({"chart", "-q", out}) != 1) {
        result = "mirrowen chart did not exit with 1; ";
    }
    if (mirrowen_test::ReadBytes(out) != OldOutput()) {
        result += "the old output changed; ";
    }
    if (Names(fs::path(out).parent_path().string()) != std::set<std::string>{"out.bmp"}) {
        result += "something is left beside the output; ";
    }
    return result;
}

struct FullCase {
    const char* name;
    bool tmpfs;  // else a file-size limit
    Writer writer;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FullFileSystemTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullFileSystemTest, KeepsTheOldOutput) {
    const FullCase& c = GetParam();
    ScratchDirectory dir;
    const std::string folder = dir.File("full");
    fs::create_directory(folder);
    const std::string out = folder + "/out.bmp";
    bool skipped = false;
    const std::string said = InChild(
        [&]() -> std::string {
            if (c.tmpfs) {
                // A tmpfs of 512 KiB in a mount namespace of the child's own:
                // room for the old output, not for a second one.
                if (unshare(CLONE_NEWNS) != 0 ||
                    mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512k") != 0) {
                    return "skip: no tmpfs can be mounted here (" +
                           std::string(std::strerror(errno)) + ")";
                }
            }
            mirrowen_test::WriteBytes(out, OldOutput());
            if (!c.tmpfs) {
                // Files of at most 64 KiB; SIGXFSZ ignored, so that the
                // write fails with EFBIG.
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit = {65536, 65536};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            return FailsKeepingTheOld(out, c.writer);
        },
        &skipped);
    if (skipped) {
        GTEST_SKIP() << said;
    }
    EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FullFileSystemTest,
    ::testing::Values(FullCase{"file_size_limit_pieces", false, Writer::kPieces},
                      FullCase{"file_size_limit_program", false, Writer::kProgram},
                      FullCase{"tmpfs_pieces", true, Writer::kPieces},
                      FullCase{"tmpfs_program", true, Writer::kProgram}),
    [](const ::testing::TestParamInfo<FullCase>& p) { return p.param.name; });

// A writer killed with SIGKILL at any moment leaves the old file or the new
// one, whole; a name given in the instant between link and rename is
// removed by the next writer, so after one that completes only the output
// is there.
TEST(OutputKillTest, OldOrNewAndNothingLeft) {
    ScratchDirectory dir;
    const std::string out = dir.File("out.bmp");
    constexpr std::size_t kSize = 64 * 1024;
    ASSERT_EQ(WriteVersion(out, 'O', kSize), "");
    // How long one version takes, to kill at every point of it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WriteVersion(out, 'O', kSize), "");
    const auto once = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay(0, 3 * once + 200);
    const std::set<std::uint8_t> versions = {'O', 'A', 'B'};
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (unsigned n = 0;; ++n) {
                WriteVersion(out, n % 2 ? 'A' : 'B', kSize);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const Bytes now = FileBytes(out);
        ASSERT_EQ(now.size(), kSize) << "after kill " << round;
        ASSERT_TRUE(versions.count(now[0]) == 1 && now == Bytes(kSize, now[0]))
            << "after kill " << round;
        for (const std::string& name : Names(dir.Path())) {
            ASSERT_TRUE(name == "out.bmp" || name.rfind(".out.bmp.mirrowen-", 0) == 0) << name;
        }
    }
    ASSERT_EQ(WriteVersion(out, 'O', kSize), "");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.bmp"});
}

// A named new file that nobody holds is a killed writer's: the next writer
// removes it. One that a living writer holds locked stays.
TEST(OutputLeftoverTest, RemovesOnlyUnheldOnes) {
    ScratchDirectory dir;
    const std::string out = dir.File("out.png");
    const std::string killed = dir.File(".out.png.mirrowen-0");
    const std::string living = dir.File(".out.png.mirrowen-1");
    mirrowen_test::WriteBytes(killed, {1});
    mirrowen_test::WriteBytes(living, {2});
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // Another process: flock(2) locks of one process never conflict
        // through one descriptor.
        const int fd = open(living.c_str(), O_RDONLY | O_CLOEXEC);
        flock(fd, LOCK_EX);
        if (write(ready[1], "x", 1) != 1) {
            _exit(1);
        }
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(WriteVersion(out, 'N', 10), "");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.png", ".out.png.mirrowen-1"}));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(WriteVersion(out, 'N', 10), "");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.png"});
}

TEST(OutputFileModesTest, KeepsModeOwnerAndLinks) {
    ScratchDirectory dir;
    // The old file's permissions, whatever the umask.
    const std::string plain = dir.File("plain.bmp");
    mirrowen_test::WriteBytes(plain, {1});
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    const mode_t umaskBefore = umask(077);
    EXPECT_EQ(WriteVersion(plain, 'N', 10), "");
    struct stat info {};
    ASSERT_EQ(stat(plain.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A new file: what the umask leaves of 0666.
    const std::string fresh = dir.File("fresh.bmp");
    EXPECT_EQ(WriteVersion(fresh, 'N', 10), "");
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    umask(umaskBefore);

    // A link stays a link; the file it names, through a second link and a
    // relative one, is replaced; a link to no file yet makes that file.
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/target.bmp");
    mirrowen_test::WriteBytes(target, {1});
    fs::create_symlink("real/target.bmp", dir.File("first.bmp"));
    fs::create_symlink(dir.File("first.bmp"), dir.File("second.bmp"));
    EXPECT_EQ(WriteVersion(dir.File("second.bmp"), 'L', 10), "");
    EXPECT_TRUE(fs::is_symlink(dir.File("second.bmp")));
    EXPECT_TRUE(fs::is_symlink(dir.File("first.bmp")));
    EXPECT_EQ(FileBytes(target), Bytes(10, 'L'));
    fs::create_symlink("real/later.bmp", dir.File("dangling.bmp"));
    EXPECT_EQ(WriteVersion(dir.File("dangling.bmp"), 'D', 10), "");
    EXPECT_EQ(FileBytes(dir.File("real/later.bmp")), Bytes(10, 'D'));
    EXPECT_EQ(Names(dir.File("real")), (std::set<std::string>{"later.bmp", "target.bmp"}));
}

// A FIFO cannot be replaced: it is opened and written as it is.
TEST(OutputFileModesTest, WritesAFifoDirectly) {
    ScratchDirectory dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string copy = dir.File("copy");
    const pid_t reader = fork();
    if (reader == 0) {
        Bytes got;
        std::string error;
        const int fd = open(fifo.c_str(), O_RDONLY);
        std::uint8_t chunk[4096];
        ssize_t n = 0;
        while ((n = read(fd, chunk, sizeof chunk)) > 0) {
            got.insert(got.end(), chunk, chunk + n);
        }
        mirrowen_test::WriteBytes(copy, got);
        _exit(0);
    }
    mirrowen_cli::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(fifo, &error)) << error;
    EXPECT_TRUE(file.direct());
    const Bytes bytes(100000, 'F');
    EXPECT_TRUE(file.Write(bytes.data(), bytes.size()));
    EXPECT_TRUE(file.Commit(&error)) << error;
    waitpid(reader, nullptr, 0);
    EXPECT_EQ(FileBytes(copy), bytes);
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
