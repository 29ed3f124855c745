#pragma once
// Runs a built program, or a tool found on PATH, as a user would: without a
// shell, in a folder of its own choosing, its two streams kept in files.

#include "support/test_files.h"

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TProgramRun {
    // The program's exit code; 127 when it could not be started, -1 when it
    // did not end normally.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs program (a path, or a name looked up on PATH) with arguments in folder
// (empty: the current one). Standard output and standard error go to the
// files outName and errName (replaced; relative names are taken in the
// current folder, not in folder), which are read back when it has ended.
inline TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& outName,
                              const std::string& errName) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    TProgramRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || (!folder.empty() && chdir(folder.c_str()) != 0) ||
            dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.ExitCode = WEXITSTATUS(status);
    }
    run.Out = ReadWholeFile(outName);
    run.Err = ReadWholeFile(errName);
    return run;
}
