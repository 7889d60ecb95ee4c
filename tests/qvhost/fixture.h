// qvhost as a separate process on scripts in a unique temporary folder, with its own
// configuration folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;  // standard output and error
};

class Qvhost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qvhost-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "config");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path path = dir / name;
        std::ofstream(path) << text;
        return path;
    }

    // Runs qvhost in the folder; shellSetup (e.g. "ulimit -f 1; ") comes first in its shell.
    Outcome run(const std::string& arguments, const std::string& shellSetup = "") {
        fs::path output = dir / "output.txt";
        std::string command = "cd '" + dir.string() + "' && " + shellSetup + "QV_CONFIG_DIR='" +
                              (dir / "config").string() + "' '" QV_BIN_DIR "/qvhost' " + arguments +
                              " > '" + output.string() + "' 2>&1";
        Outcome r;
        int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(output);
        std::ostringstream text;
        text << in.rdbuf();
        r.out = text.str();
        return r;
    }

    fs::path dir;
};
