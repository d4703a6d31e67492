/*
 * Moves the process into a fresh temporary folder once, so WriteFuzzFile's relative names land
 * there only if EnterFuzzFolder ran first.
 */
#include "tests/fuzz/fuzz_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/files/atomic_file.h"

void EnterFuzzFolder() {
    static bool entered = false;
    if (entered) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/torvel-fuzz-XXXXXX";
    // mkdtemp fills in the X's within pattern itself, so chdir gets the finished name.
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
        std::perror("torvel fuzz: no working folder");
        std::abort();
    }
    entered = true;
}

void WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
    // O_TRUNC keeps a longer earlier input's tail out of this one.
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteWhole(fd, data, size)) {
        std::perror("torvel fuzz: cannot write the input");
        std::abort();
    }
    close(fd);
}
