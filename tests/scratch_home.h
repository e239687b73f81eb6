// A HOME of its own for a shell or any other program that a test starts, so
// that nothing of the user's is read or written (a shell's history among
// them): while it lives, HOME names an empty folder in the temporary folder,
// and nothing names a history or startup file of the user's. Set for the test
// process, whose children inherit it; the folder goes, with whatever was
// written there, when the test is over.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class scratch_home {
public:
    scratch_home()
    {
        std::string name = (std::filesystem::temp_directory_path() / "pobblewick-home-XXXXXX");
        if (!mkdtemp(name.data()))
            std::abort();
        path_ = name;
        setenv("HOME", path_.c_str(), 1);
        // Each may name a file outside HOME, which a shell reads or writes.
        for (const char* variable : {"HISTFILE", "INPUTRC", "ENV", "BASH_ENV"})
            unsetenv(variable);
    }
    ~scratch_home()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_home(const scratch_home&) = delete;
    scratch_home& operator=(const scratch_home&) = delete;

private:
    std::string path_;
};
