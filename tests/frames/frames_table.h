// frames.txt, the table of golden demo frames: one row per run of the demo
// (window size, slime delay offset, clock of frame 0 in ms) with the frames
// compared with ref/NAME-FFFF.png. Read by the golden-frame test and by the
// exactness runs of other targets.
#ifndef OMBRIX_TESTS_FRAMES_TABLE_H
#define OMBRIX_TESTS_FRAMES_TABLE_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct golden_row {
    std::string name, size, hack, start;
    std::vector<unsigned> frames;
    std::string error;  // a row that cannot be read fails with this
};

// The rows of the table at `path`, '#' lines and blank lines skipped. A line
// that cannot be read becomes a row named after its number with `error` set;
// a missing or empty table gives one row "table" with the error.
inline std::vector<golden_row> read_frames_table(const std::string &path) {
    std::vector<golden_row> rows;
    std::ifstream f(path);
    if (!f) {
        rows.push_back({"table", "", "", "", {}, "cannot read " + path});
        return rows;
    }
    std::string line;
    for (int n = 1; std::getline(f, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        golden_row r;
        std::string frames, extra;
        if (!(in >> r.name >> r.size >> r.hack >> r.start >> frames) || (in >> extra)) {
            rows.push_back({"line" + std::to_string(n), "", "", "", {}, "line " + std::to_string(n) + ": " + line});
            continue;
        }
        std::istringstream list(frames);
        std::string item;
        while (std::getline(list, item, ',')) {
            if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) {
                r.error = "bad frame list '" + frames + "'";
                break;
            }
            r.frames.push_back(static_cast<unsigned>(std::stoul(item)));
        }
        rows.push_back(r);
    }
    if (rows.empty()) rows.push_back({"table", "", "", "", {}, "no rows in " + path});
    return rows;
}

// NAME-FFFF, the base name of a frame's reference picture.
inline std::string frame_name(const std::string &name, unsigned frame) {
    char num[16];
    std::snprintf(num, sizeof num, "%04u", frame);
    return name + "-" + num;
}

#endif
