// Test helpers: PNG pictures read back through libpng as 0x00RRGGBB words,
// and the tool run as a child process.
#ifndef OMBRIX_TEST_SNAPSHOT_IO_H
#define OMBRIX_TEST_SNAPSHOT_IO_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"

struct picture {
    int w = 0, h = 0;
    std::vector<uint32_t> words;  // row after row, 0x00RRGGBB
    bool rgb8 = false;            // the file itself is 8-bit RGB without alpha
};

// Decodes any PNG to 8-bit RGB words; false when it cannot be read.
inline bool read_png(const std::string &path, picture *p) {
    int w = 0, h = 0, rgb8 = 0;
    uint32_t *words = read_png_rgb(path.c_str(), &w, &h, &rgb8);
    if (!words) return false;
    p->w = w;
    p->h = h;
    p->rgb8 = rgb8 != 0;
    p->words.assign(words, words + static_cast<std::size_t>(w) * h);
    std::free(words);
    return true;
}

inline std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct run_result {
    int status = -1;  // exit status, -1 when killed by a signal
    std::string out, err;
};

// How a child runs beyond its arguments: where its standard output goes
// (empty: a file under scratch, read back into run_result::out), and a
// file-size limit (RLIMIT_FSIZE, as ulimit -f sets it) in bytes.
struct run_setting {
    std::string stdout_path;
    rlim_t file_size_limit = RLIM_INFINITY;
    unsigned alarm_seconds = 0;  // not 0: SIGALRM ends a run that takes longer (status -1)
};

// Runs program with args in directory dir, standard output and error caught
// in files under scratch (a directory that exists).
inline run_result run_program(const std::string &program, const std::vector<std::string> &args,
                              const std::string &dir, const std::string &scratch, const run_setting &how = {}) {
    std::string out_path = how.stdout_path.empty() ? scratch + "/stdout" : how.stdout_path;
    std::string err_path = scratch + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!std::freopen(out_path.c_str(), "w", stdout) || !std::freopen(err_path.c_str(), "w", stderr)) _exit(126);
        const struct rlimit limit = {how.file_size_limit, how.file_size_limit};
        if (how.file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        if (how.alarm_seconds != 0) alarm(how.alarm_seconds);  // kept across execv
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    run_result r;
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.out = how.stdout_path.empty() ? slurp(out_path) : "";
    r.err = slurp(err_path);
    return r;
}

#endif
