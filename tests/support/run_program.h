#pragma once
// Runs a built program, or a tool found on PATH, as a user would: without a
// shell, in a folder of its own choosing, its two streams kept in files.
// A program can also be started and waited for later, to be stopped or
// killed on the way, and a test can set up the child's process (a limit, a
// signal) before the program starts.

#include "support/test_files.h"

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace floodlib {

struct TProgramRun {
    // The program's exit code; 127 when it could not be started, -1 when it
    // did not end normally.
    int ExitCode = -1;
    // The signal that ended it; 0 when it ended normally.
    int Signal = 0;
    std::string Out;
    std::string Err;
};

struct TStartedProgram {
    pid_t Pid = -1;
    std::string OutName;
    std::string ErrName;
};

// Starts program (a path, or a name looked up on PATH) with arguments in
// folder (empty: the current one). Standard output and standard error go to
// the files outName and errName (replaced; relative names are taken in the
// current folder, not in folder). prepare, when given, runs in the child
// just before the program replaces it.
inline TStartedProgram StartProgram(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& folder, const std::string& outName,
                                    const std::string& errName,
                                    const std::function<void()>& prepare = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || (!folder.empty() && chdir(folder.c_str()) != 0) ||
            dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        if (prepare) {
            prepare();
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return {child, outName, errName};
}

// Waits until the started program has ended and reads its streams back.
inline TProgramRun WaitForProgram(const TStartedProgram& started) {
    TProgramRun run;
    int status = 0;
    if (started.Pid > 0 && waitpid(started.Pid, &status, 0) == started.Pid) {
        if (WIFEXITED(status)) {
            run.ExitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run.Signal = WTERMSIG(status);
        }
    }
    run.Out = ReadWholeFile(started.OutName);
    run.Err = ReadWholeFile(started.ErrName);
    return run;
}

// Runs the program to its end (StartProgram, then WaitForProgram).
inline TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& outName,
                              const std::string& errName,
                              const std::function<void()>& prepare = {}) {
    return WaitForProgram(StartProgram(program, arguments, folder, outName, errName, prepare));
}

} // namespace floodlib
