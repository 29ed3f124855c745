#pragma once
// Runs a program as a child process without a shell and collects what it
// wrote, for the tests that check built programs and external readers.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TProgramRun {
    int ExitCode = -1; // -1: the program did not end normally
    std::string Out;
    std::string Err;
};

namespace program_run_detail {

inline std::string ReadAndRemove(const std::string& name) {
    std::string text;
    {
        std::ifstream in(name, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(name.c_str());
    return text;
}

} // namespace program_run_detail

// Runs program (an absolute path, or a name looked up in PATH) with
// arguments in the folder workDir. Its standard output and error go to
// two files beside workDir named after workDir, so that runs in different
// folders may go on in parallel; exit code 127 when it cannot start.
inline TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workDir = ".") {
    std::string stem = workDir;
    while (stem.size() > 1 && stem.back() == '/') {
        stem.pop_back();
    }
    const std::string outName = stem + ".program_stdout";
    const std::string errName = stem + ".program_stderr";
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
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
            _exit(127);
        }
        execvp(program.c_str(), argv.data());
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.ExitCode = WEXITSTATUS(status);
    }
    run.Out = program_run_detail::ReadAndRemove(outName);
    run.Err = program_run_detail::ReadAndRemove(errName);
    return run;
}
