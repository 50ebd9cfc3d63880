// Every example of the README runs as written. Its code blocks say what they hold:
//   ```scenario  a scenario, run against the game and a fresh memory store; it must pass;
//   ```sh        command lines: each `deerhunt …` and `tools/balance …` line runs with the built
//                programs and must exit 0 (the set-up lines `./run`, `./test` are what CI runs);
//   ```slurm     a batch script: run once per element of its `#SBATCH --array`, with Slurm's
//                array variables set, SEEDS=1 and SLURM_SUBMIT_DIR a fresh folder;
//   ```text      output and usage shown to the reader, not run.
// Folders under /tmp in the examples become folders of a fresh temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/game_reset.h"

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string tag;
    std::string text;
    int line = 0;  // of the opening fence
};

std::vector<Block> ReadmeBlocks() {
    std::ifstream in(std::string(DEERHUNT_SOURCE_DIR) + "/README.md");
    std::vector<Block> blocks;
    std::string line;
    bool inside = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.starts_with("```")) {
            if (!inside) blocks.push_back({line.substr(3), "", number});
            inside = !inside;
            continue;
        }
        if (inside) blocks.back().text += line + "\n";
    }
    return blocks;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ReadmeExamplesTest : public app_test::GameTest {
protected:
    void SetUp() override {
        app_test::GameTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "deerhunt-readme-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The example's words with the programs of this build and /tmp folders made fresh.
    std::string Command(std::string line) const {
        const fs::path build = fs::path(DEERHUNT_BINARY).parent_path();
        line = std::regex_replace(line, std::regex("/tmp/"), dir.string() + "/");
        line = std::regex_replace(line, std::regex("\\s+#.*$"), "");  // a trailing comment
        if (line.starts_with("deerhunt "))
            return "'" + std::string(DEERHUNT_BINARY) + "'" + line.substr(8);
        if (line.starts_with("tools/balance "))
            return "'" + (build / "deerhunt_balance").string() + "' --game '" + DEERHUNT_BINARY +
                   "'" + line.substr(13);
        return "";
    }

    int Shell(const std::string& command, const std::string& environment = "") {
        const std::string full = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " +
                                 command + " >>'" + (dir / "out.txt").string() +
                                 "' 2>&1 </dev/null";
        const int raw = std::system(full.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string Output() const {
        std::ifstream in(dir / "out.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

TEST_F(ReadmeExamplesTest, EveryExampleRunsAsWritten) {
    const std::vector<Block> blocks = ReadmeBlocks();
    ASSERT_GE(blocks.size(), 6u);
    int ran = 0;
    for (const Block& block : blocks) {
        const std::string where = "README.md line " + std::to_string(block.line);
        if (block.tag == "text") continue;
        if (block.tag == "scenario") {
            EXPECT_EQ(Run(block.text), 0) << where << "\n" << block.text << err.str();
            app_test::GameTest::SetUp();  // the next example starts in a world of its own
            ++ran;
        } else if (block.tag == "sh") {
            for (const std::string& line : Lines(block.text)) {
                if (line.empty() || line.starts_with("#") || line.starts_with("./")) continue;
                const std::string command = Command(line);
                ASSERT_FALSE(command.empty()) << where << ": no way to run '" << line << "'";
                EXPECT_EQ(Shell(command), 0) << where << ": " << line << "\n" << Output();
                ++ran;
            }
        } else if (block.tag == "slurm") {
            std::smatch array;
            ASSERT_TRUE(
                std::regex_search(block.text, array, std::regex("#SBATCH --array=(\\d+)-(\\d+)")))
                << where;
            const int low = std::stoi(array[1]), high = std::stoi(array[2]);
            std::string script = block.text;
            const fs::path build = fs::path(DEERHUNT_BINARY).parent_path();
            script = std::regex_replace(script, std::regex("tools/balance "),
                                        "'" + (build / "deerhunt_balance").string() + "' --game '" +
                                            DEERHUNT_BINARY + "' ");
            const fs::path file = dir / "job.sbatch";
            std::ofstream(file) << script;
            for (int id = low; id <= high; ++id)
                EXPECT_EQ(Shell("bash '" + file.string() + "'",
                                "SEEDS=1 SLURM_SUBMIT_DIR='" + dir.string() +
                                    "' SLURM_ARRAY_TASK_ID=" + std::to_string(id) +
                                    " SLURM_ARRAY_TASK_MIN=" + std::to_string(low) +
                                    " SLURM_ARRAY_TASK_COUNT=" + std::to_string(high - low + 1)),
                          0)
                    << where << ": element " << id << "\n"
                    << Output();
            // The last element wrote the whole report.
            EXPECT_TRUE(fs::exists(dir / "balance" / "balance.svg")) << where << "\n" << Output();
            ++ran;
        } else {
            ADD_FAILURE() << where << ": a code block must say what it holds (scenario, sh, slurm "
                          << "or text), got '" << block.tag << "'";
        }
    }
    EXPECT_GE(ran, 5);
}

}  // namespace
