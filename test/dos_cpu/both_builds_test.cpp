// The DOS executables on the simulated PC's own 8088 against the native
// build on the same machine: the tours the DOSBox suites run, in process
// through the runner, with a dump at every key wait; every dump of the DOS
// run must equal the native run's, and so must the exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/runner.h"
#include "sim/cpu8088/dos_program.h"
#include "sim/machine.h"
#include "program_data.h"

int tavir_main(int argc, char **argv);
int monochart_main(int argc, char **argv);

namespace {

namespace fs = std::filesystem;

struct Tour {
    const char *name;
    const char *program; // "tavir" or "monochart"
    const char *machine;
    std::string keys; // key words, a dump taken at the wait for each
    std::vector<std::string> words;
};

void PrintTo(const Tour &tour, std::ostream *out) {
    *out << tour.program << " " << tour.name << " on " << tour.machine;
}

// Help (two pages), each mode test with register bits flipped, the 160x100
// screen, Exit.
std::string mode_tour() {
    std::string keys = "Enter Space Space";
    const char *flips[] = {"5 3 c", "4 b", "0 e 5", "5 h", "2 f", "2 d e", "4 a", "5 g 0"};
    for (const char *flip : flips)
        keys += std::string(" Down Enter ") + flip + " Esc";
    return keys + " Down Enter";
}

std::vector<Tour> tours() {
    std::vector<Tour> list;
    for (const char *machine : {"cga", "ega", "vga", "mda", "cga+mda", "cga-planes"})
        list.push_back({"tour", "tavir", machine, mode_tour(), {}});
    list.push_back({"switch", "tavir", "vga", "Esc", {"/cga"}});
    list.push_back({"bad switch", "tavir", "cga", "", {"/cga", "/X"}});
    // The plane hardware's own test screen, seventh on its menu.
    list.push_back({"planes",
                    "tavir",
                    "cga-planes",
                    "Down Down Down Down Down Down Down Enter 1 2 Space 3 a Esc Esc",
                    {}});
    for (const char *machine : {"mda", "cga+mda"})
        list.push_back({"chart", "monochart", machine, "Space Right Down Space Esc Esc", {}});
    return list;
}

// Runs one build through the runner: its exit status; the dumps in `folder`.
int run_build(const Tour &tour, const fs::path &folder, const char *dos_file) {
    fs::create_directories(folder);
    std::string script;
    std::istringstream words(tour.keys);
    int n = 0;
    for (std::string word; words >> word; ++n)
        script += "dump:" + (folder / (std::to_string(n) + ".json")).string() + " " + word + " ";
    script += "dump:" + (folder / (std::to_string(n) + ".json")).string();
    std::vector<std::string> args = {
        tour.program, "--headless", "--machine", tour.machine,
        "--keys",     script,       "--dump",    (folder / "end.json").string()};
    if (dos_file) {
        args.push_back("--dos");
        args.push_back(dos_file);
    }
    args.push_back("--");
    args.insert(args.end(), tour.words.begin(), tour.words.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const bool tavir = std::string(tour.program) == "tavir";
    simulated::restore_program_data(); // the native program's module state, as fresh
    frontend::ProgramInfo program{tour.program, tavir ? "cga" : "mda",
                                  tavir ? tavir_main : monochart_main};
    return frontend::run(program, int(args.size()), argv.data());
}

// The first line where two dumps differ, for a failure's message.
std::string first_difference(const std::string &a, const std::string &b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; ++line) {
        bool more_x = bool(std::getline(x, p)), more_y = bool(std::getline(y, q));
        if (!more_x && !more_y)
            return "";
        if (p != q || more_x != more_y)
            return "line " + std::to_string(line) + ": DOS " + p.substr(0, 120) + " | native " +
                   q.substr(0, 120);
    }
}

std::string contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DosBuildOnTheCpu : public testing::TestWithParam<Tour> {};

TEST_P(DosBuildOnTheCpu, EqualsTheNativeBuildAtEveryKeyWait) {
    const fs::path scratch = fs::temp_directory_path() / ("dos_cpu_" + std::to_string(getpid()));
    {
        const Tour &tour = GetParam();
        const char *dos = std::string(tour.program) == "tavir" ? DOS_TAVIR : DOS_MONOCHART;
        const fs::path native = scratch / "native", cpu = scratch / "cpu";
        fs::remove_all(scratch);
        int native_status = run_build(tour, native, nullptr);
        int cpu_status = run_build(tour, cpu, dos);
        EXPECT_EQ(cpu_status, native_status);
        size_t compared = 0;
        for (const auto &entry : fs::directory_iterator(native)) {
            fs::path twin = cpu / entry.path().filename();
            ASSERT_TRUE(fs::exists(twin)) << entry.path().filename() << " has no DOS twin";
            // The DOS run's dumps give the processor's time besides.
            nlohmann::json dos_dump = nlohmann::json::parse(contents(twin));
            ASSERT_TRUE(dos_dump.contains("cpu")) << entry.path().filename();
            EXPECT_GT(dos_dump["cpu"]["clocks"].get<uint64_t>(), 0u);
            dos_dump.erase("cpu");
            EXPECT_EQ(first_difference(dos_dump.dump(1) + "\n", contents(entry.path())), "")
                << "dump " << entry.path().filename();
            ++compared;
        }
        size_t cpu_dumps = size_t(std::distance(fs::directory_iterator(cpu), {}));
        EXPECT_EQ(cpu_dumps, compared) << "the DOS run reached other key waits";
    }
    fs::remove_all(scratch);
}

std::string tour_name(const testing::TestParamInfo<Tour> &info) {
    std::string name =
        std::string(info.param.program) + "_" + info.param.name + "_" + info.param.machine;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tours, DosBuildOnTheCpu, testing::ValuesIn(tours()), tour_name);

} // namespace

namespace {

std::vector<uint8_t> file_bytes(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The memory the loader is given, from too little for the file to plenty:
// DOS's refusal, the program's own "Not enough memory" (exit code 1), or a
// run that reaches its first key wait.
TEST(DosLoader, MemorySizes) {
    struct Case {
        const char *program;
        unsigned memory_kb;
        const char *refusal; // the loader's, or ""
        const char *text;    // what the program writes through DOS
        int exit_code;       // -1: it reaches a key wait
    };
    const Case cases[] = {
        // TAVIR.EXE asks for 176 KB above its PSP at 32 KB.
        {DOS_TAVIR, 96, "Program too big to fit in memory", "", 0},
        {DOS_TAVIR, 207, "Program too big to fit in memory", "", 0},
        {DOS_TAVIR, 208, "", "", -1},
        // A .COM gets all there is and checks for its 64 KB itself.
        {DOS_MONOCHART, 32, "Program too big to fit in memory", "", 0},
        {DOS_MONOCHART, 95, "", "Not enough memory\r\n", 1},
        {DOS_MONOCHART, 96, "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " in " + std::to_string(c.memory_kb) + " KB");
        sim::MachineOptions options;
        options.preset = std::string(c.program) == DOS_TAVIR ? "cga" : "mda";
        sim::Machine machine(options);
        std::string text;
        sim::cpu8088::DosProgramOptions dos;
        dos.memory_kb = c.memory_kb;
        dos.output = [&text](int, const std::string &bytes) { text += bytes; };
        try {
            sim::cpu8088::DosProgram program(machine, file_bytes(c.program), dos);
            EXPECT_EQ(std::string(c.refusal), "");
            EXPECT_EQ(machine.read_memory(0x413) | (machine.read_memory(0x414) << 8),
                      int(c.memory_kb));
            int code = -1;
            try {
                program.run();
            } catch (const sim::ProgramExit &exit) {
                code = exit.code;
            } catch (const sim::KeysExhausted &) {
                code = -1;
            }
            EXPECT_EQ(code, c.exit_code);
            EXPECT_EQ(text, c.text);
        } catch (const sim::cpu8088::DosLoadError &refusal) {
            EXPECT_EQ(std::string(refusal.what()), c.refusal);
        }
    }
}

} // namespace
