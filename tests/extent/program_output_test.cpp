// The built floodextent when its writing fails, when it is killed while it
// writes and when a second run meets it on the same output: the result set
// of the run before stays byte for byte, GDAL still reads it, nothing
// partial is left under a final name, and the next run clears what a killed
// one left.

#include "program_gdal.h"
#include "program_valley.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

namespace floodlib {

namespace {

using TArguments = std::vector<std::string>;
using TFileBytes = std::map<std::string, std::string>;

constexpr const char* kFileSizeText = "Dateigrößengrenze";
constexpr const char* kDiskFullText = "kein Platz mehr frei";

// The bytes of every file in folder whose name begins with "flaeche".
TFileBytes ResultFiles(const std::string& folder) {
    TFileBytes files;
    for (const std::string& name : FolderEntries(folder)) {
        if (name.rfind("flaeche", 0) == 0) {
            files[name] = ReadWholeFile(folder + name);
        }
    }
    return files;
}

// The names of the files that differ between two sets, or are in one only.
std::vector<std::string> DifferingFiles(const TFileBytes& a, const TFileBytes& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        const auto found = b.find(name);
        if (found == b.end() || found->second != bytes) {
            names.push_back(name);
        }
    }
    for (const auto& [name, bytes] : b) {
        if (a.count(name) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

std::string TempFolderOf(pid_t pid) {
    return ".flaeche.tmp" + std::to_string(pid);
}

// A run on the valley with every output: the set of the run before in
// SetUp, the run under test with other depth classes, so that each of its
// files would differ from the one before.
class ProgramOutputFault : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = FreshTestFolder("extent_program_");
        Prepare();
    }

    // Writes the valley and runs it once; Previous holds the set.
    void Prepare() {
        Valley.Step = 5.0;
        WriteValleyCase(Folder, Valley);
        Inputs = FolderEntries(Folder);
        const TProgramRun run = RunFloodextent(Folder, Arguments("0,2,0.5"));
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        Previous = ResultFiles(Folder);
        ASSERT_EQ(Previous.size(), 11u);
    }

    TArguments Arguments(const std::string& delta,
                         const std::string& output = "flaeche.shp") const {
        TArguments arguments = ValleyArguments(Valley);
        for (std::string& argument : arguments) {
            if (argument.rfind("-DELTA=", 0) == 0) {
                argument = "-DELTA=" + delta;
            } else if (argument.rfind("-AUSGABE=", 0) == 0) {
                argument = "-AUSGABE=" + output;
            }
        }
        arguments.insert(arguments.end(), {"-SAVESOL", "-SAVETRI", "-SAVE2DM"});
        return arguments;
    }

    TArguments FaultyArguments() const { return Arguments("0,1,0.25"); }

    TStartedProgram Start(const TArguments& arguments, const std::string& tag,
                          const std::function<void()>& prepare = {}) const {
        const std::string stem = TestFolderName("streams_") + tag;
        return StartProgram(FLOODEXTENT_PATH, arguments, Folder, stem + ".stdout", stem + ".stderr",
                            prepare);
    }

    // The set before is there byte for byte and readable; besides the inputs
    // the folder holds nothing but the names in left.
    void ExpectPreviousSetKept(const std::set<std::string>& left = {}) const {
        EXPECT_EQ(DifferingFiles(ResultFiles(Folder), Previous), std::vector<std::string>{});
        ExpectSoundResult(Folder, "flaeche.shp");
        for (const std::string& name : FolderEntries(Folder)) {
            EXPECT_TRUE(Inputs.count(name) == 1 || Previous.count(name) == 1 ||
                        left.count(name) == 1)
                << name << " left behind";
        }
    }

    // Error 4412 naming a final file of the set and the reason.
    static void ExpectWriteError(const TProgramRun& run, const std::string& reason) {
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        EXPECT_EQ(run.Signal, 0);
        const size_t block = run.Err.find("->Fehler (4412)\nDie Datei 'flaeche");
        EXPECT_NE(block, std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(reason, block), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("sind unverändert", block), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find(".tmp", block), std::string::npos) << run.Err;
    }

    // A clean run after a fault replaces the set whole and leaves no
    // temporary folder nor lock file.
    TProgramRun ExpectNextRunClean() const {
        const TProgramRun run = RunFloodextent(Folder, FaultyArguments());
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        const TFileBytes now = ResultFiles(Folder);
        EXPECT_EQ(now.size(), Previous.size());
        EXPECT_NE(now.at("flaeche.dbf"), Previous.at("flaeche.dbf"));
        ExpectSoundResult(Folder, "flaeche.shp");
        for (const std::string& name : FolderEntries(Folder)) {
            EXPECT_TRUE(Inputs.count(name) == 1 || Previous.count(name) == 1) << name;
        }
        return run;
    }

    std::string Folder;
    TValleyCase Valley;
    std::set<std::string> Inputs;
    TFileBytes Previous;
};

// ------------------------------------------------------- file-size limit

class ProgramFileSizeLimit : public ProgramOutputFault,
                             public ::testing::WithParamInterface<rlim_t> {};

// Limits that the node file, the node table, the element shapes and their
// last records reach in turn (the set of a 5 m grid: the node files about
// 120 KB each, the element shapes 960 KB); each run's log stays below them.
TEST_P(ProgramFileSizeLimit, EndsInError4412AndKeepsTheSetBefore) {
    const rlim_t bytes = GetParam();
    const TProgramRun run = WaitForProgram(Start(FaultyArguments(), "", [bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    }));
    ExpectWriteError(run, kFileSizeText);
    ExpectPreviousSetKept();
    ExpectNextRunClean();
}

INSTANTIATE_TEST_SUITE_P(Bytes, ProgramFileSizeLimit,
                         ::testing::Values(20000, 120000, 500000, 959000));

// ------------------------------------------------------------ killed runs

struct TKillPoint {
    const char* Name;
    // The file in the temporary folder whose appearance the kill waits for.
    const char* Appeared;
};

class ProgramKilled : public ProgramOutputFault,
                      public ::testing::WithParamInterface<TKillPoint> {};

TEST_P(ProgramKilled, LeavesTheSetBeforeAndTheNextRunClearsTheRest) {
    const TStartedProgram started = Start(FaultyArguments(), "");
    const std::string watched = Folder + TempFolderOf(started.Pid) + "/" + GetParam().Appeared;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(watched) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(started.Pid, SIGKILL);
    const TProgramRun killed = WaitForProgram(started);
    ASSERT_EQ(killed.Signal, SIGKILL) << "the run ended before " << watched << "\n" << killed.Err;
    ExpectPreviousSetKept(
        {TempFolderOf(started.Pid), ".flaeche.lock", ".flaeche_sol.lock", ".flaeche_tri.lock"});
    EXPECT_TRUE(std::filesystem::is_directory(Folder + TempFolderOf(started.Pid)));

    const TProgramRun next = ExpectNextRunClean();
    EXPECT_NE(next.Err.find("Reste eines abgebrochenen Laufs entfernt ('" +
                            TempFolderOf(started.Pid) + "')"),
              std::string::npos)
        << next.Err;
}

INSTANTIATE_TEST_SUITE_P(WhileWriting, ProgramKilled,
                         ::testing::Values(TKillPoint{"Result", "flaeche.dbf"},
                                           TKillPoint{"Nodes", "flaeche_sol.shp"},
                                           TKillPoint{"Elements", "flaeche_tri.dbf"},
                                           TKillPoint{"Mesh", "flaeche.2dm"}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A commit that a kill interrupted, laid out by hand: the old result's
// ".shp" and ".shx" already moved to "alt", the rest of the old set still in
// place, among it a ".prj" that the marker names because the new set has
// none, and the new set whole in the temporary folder. The next run
// completes the commit before it fails on its own input.
TEST_F(ProgramOutputFault, AnInterruptedCommitIsCompletedByTheNextRun) {
    const std::string other = FreshTestFolder("extent_program_other_");
    WriteValleyCase(other, Valley);
    ASSERT_EQ(RunFloodextent(other, FaultyArguments()).ExitCode, 0);
    const TFileBytes next = ResultFiles(other);

    const std::string temp = Folder + ".flaeche.tmp4000000";
    std::filesystem::create_directories(temp + "/alt");
    WriteWholeFile(Folder + "flaeche.prj", "PROJCS[\"alt\"]\n");
    WriteWholeFile(temp + "/ersetzen", "flaeche.prj\n");
    for (const char* name : {"flaeche.shp", "flaeche.shx"}) {
        std::filesystem::rename(Folder + name, temp + "/alt/" + name);
    }
    for (const auto& [name, bytes] : next) {
        WriteWholeFile(temp + "/" + name, bytes);
    }

    TArguments arguments = FaultyArguments();
    arguments[0] = "-DGM=fehlt.xyz";
    const TProgramRun run = RunFloodextent(Folder, arguments);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find("->Fehler (2201)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Unterbrochenes Ersetzen der Ausgabe 'flaeche' abgeschlossen"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(DifferingFiles(ResultFiles(Folder), next), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// ------------------------------------------------------ killed while renaming

class ProgramKilledInCommit : public ProgramOutputFault,
                              public ::testing::WithParamInterface<int> {};

// strace kills the run at its n-th rename: with the set before (which has
// projection files) partly moved aside, or with the new set (which has none)
// partly in place. The next run completes that commit before it fails on its
// own input: the killed run's set stands whole, the old ".prj" files gone.
TEST_P(ProgramKilledInCommit, TheNextRunCompletesIt) {
    if (RunProgram("strace", {"-V"}, "", "strace.stdout", "strace.stderr").ExitCode != 0) {
        GTEST_SKIP() << "strace is not installed (scripts/install-deps installs it)";
    }
    WriteWholeFile(Folder + "profile.prj", "PROJCS[\"Tal\"]\n");
    ASSERT_EQ(RunFloodextent(Folder, Arguments("0,2,0.5")).ExitCode, 0);
    ASSERT_EQ(ResultFiles(Folder).size(), 14u);
    std::filesystem::remove(Folder + "profile.prj");

    TArguments traced = {"-f",
                         "-o",
                         "/dev/null",
                         "-e",
                         "trace=rename",
                         "-e",
                         "inject=rename:signal=SIGKILL:when=" + std::to_string(GetParam()),
                         FLOODEXTENT_PATH};
    const TArguments arguments = FaultyArguments();
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    const std::string stem = TestFolderName("streams_");
    const TProgramRun killed =
        RunProgram("strace", traced, Folder, stem + "_killed.stdout", stem + "_killed.stderr");
    ASSERT_EQ(killed.Signal, SIGKILL) << killed.Err;

    TArguments failing = FaultyArguments();
    failing[0] = "-DGM=fehlt.xyz";
    const TProgramRun next = RunFloodextent(Folder, failing);
    EXPECT_NE(next.Err.find("Unterbrochenes Ersetzen der Ausgabe 'flaeche' abgeschlossen"),
              std::string::npos)
        << next.Err;
    const std::string alone = FreshTestFolder("extent_program_alone_");
    WriteValleyCase(alone, Valley);
    ASSERT_EQ(RunFloodextent(alone, FaultyArguments()).ExitCode, 0);
    EXPECT_EQ(DifferingFiles(ResultFiles(Folder), ResultFiles(alone)), std::vector<std::string>{});
    for (const std::string& name : FolderEntries(Folder)) {
        EXPECT_TRUE(Inputs.count(name) == 1 || ResultFiles(alone).count(name) == 1) << name;
    }
}

// The set before has 14 files (the mesh and the area table have no
// projection file): renames 1 to 14 move them aside, 15 to 25 bring the new
// eleven in.
INSTANTIATE_TEST_SUITE_P(AtRename, ProgramKilledInCommit, ::testing::Values(2, 14, 15, 20, 25));

// ---------------------------------------------------------- concurrent runs

struct TSecondRun {
    const char* Name;
    const char* Output;
    const char* Base;
};

class ProgramConcurrent : public ProgramOutputFault,
                          public ::testing::WithParamInterface<TSecondRun> {};

// The first run is held while it writes; the second, on the same output or
// on the base of one of the first run's files, ends at once with 4410
// naming the first run and writes nothing; the first then completes its set.
TEST_P(ProgramConcurrent, TheSecondRunEndsWithError4410) {
    const TStartedProgram first = Start(FaultyArguments(), "_first");
    const std::string temp = Folder + TempFolderOf(first.Pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(temp) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(first.Pid, SIGSTOP);
    ASSERT_TRUE(std::filesystem::exists(temp)) << "the first run ended before it wrote";

    const TProgramRun second =
        WaitForProgram(Start(Arguments("0,2.5,0.5", GetParam().Output), "_second"));
    kill(first.Pid, SIGCONT);
    EXPECT_EQ(second.ExitCode, 2) << second.Err;
    EXPECT_NE(second.Err.find(std::string("->Fehler (4410)\nDie Ausgabe '") + GetParam().Base +
                              "' wird gerade von einer anderen Berechnung geschrieben (Prozess " +
                              std::to_string(first.Pid) + " mit -AUSGABE=flaeche.shp"),
              std::string::npos)
        << second.Err;
    EXPECT_EQ(second.Err.find("Laden des DGM"), std::string::npos) << "the second run computed";

    const TProgramRun completed = WaitForProgram(first);
    EXPECT_EQ(completed.ExitCode, 0) << completed.Err;
    const TFileBytes now = ResultFiles(Folder);
    EXPECT_EQ(now.size(), Previous.size());
    ExpectSoundResult(Folder, "flaeche.shp");
    for (const std::string& name : FolderEntries(Folder)) {
        EXPECT_TRUE(Inputs.count(name) == 1 || Previous.count(name) == 1) << name;
    }
    // The first run's set whole: what the same run gives on its own.
    const std::string alone = FreshTestFolder("extent_program_alone_");
    WriteValleyCase(alone, Valley);
    ASSERT_EQ(RunFloodextent(alone, FaultyArguments()).ExitCode, 0);
    EXPECT_EQ(DifferingFiles(ResultFiles(alone), now), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    SameOutput, ProgramConcurrent,
    ::testing::Values(TSecondRun{"SameName", "flaeche.shp", "flaeche"},
                      TSecondRun{"SameBaseOtherExtension", "flaeche", "flaeche"},
                      TSecondRun{"ResultOnTheFirstRunsNodes", "flaeche_sol.shp", "flaeche_sol"}),
    [](const auto& test) { return std::string(test.param.Name); });

// -------------------------------------------------------------- full disk

// The test folder on a small file system of its own, in a mount namespace of
// this process, so that nothing outlives the test. Needs the right to make
// mounts (root); the tests are skipped where the system refuses it.
class ProgramFullDisk : public ProgramOutputFault {
protected:
    void SetUp() override {
        Folder = FreshTestFolder("extent_program_");
        const std::string path = std::filesystem::absolute(Folder).string();
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("floodtest", path.c_str(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "no tmpfs of its own can be mounted here (needs root): "
                         << std::strerror(errno);
        }
        Mounted = path;
        Prepare();
    }

    void TearDown() override {
        if (!Mounted.empty()) {
            umount2(Mounted.c_str(), MNT_DETACH);
        }
    }

    // A file that leaves free bytes on the file system (rounded to its blocks).
    void FillLeaving(unsigned long long free) const {
        struct statvfs status {};
        ASSERT_EQ(statvfs(Folder.c_str(), &status), 0);
        const unsigned long long available =
            static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
        ASSERT_GT(available, free);
        std::ofstream filler(Folder + "filler", std::ios::binary);
        const std::string block(available - free, '\0');
        filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        filler.close();
        ASSERT_TRUE(filler.good() || free == 0);
    }

    std::string Mounted;
};

// Free space that ends the writing in turn: at once, in the result, in the
// nodes, in the elements and in the mesh (the set needs about 1.7 MB).
TEST_F(ProgramFullDisk, EveryPointOfFailureKeepsTheSetBefore) {
    for (const unsigned long long free : {0ULL, 4096ULL, 150000ULL, 800000ULL, 1550000ULL}) {
        SCOPED_TRACE("free bytes " + std::to_string(free));
        FillLeaving(free);
        const TProgramRun run = RunFloodextent(Folder, FaultyArguments());
        ExpectWriteError(run, kDiskFullText);
        ExpectPreviousSetKept({"filler"});
        std::filesystem::remove(Folder + "filler");
    }
    ExpectNextRunClean();
}

// A result file that cannot be renamed (a mount point) ends the commit after
// some of the set has moved: everything moves back and the run ends in 4413.
TEST_F(ProgramFullDisk, ARenameThatFailsMovesEverythingBack) {
    const std::string table = Folder + "flaeche.dbf";
    WriteWholeFile(Folder + "anderes.dbf", Previous.at("flaeche.dbf"));
    ASSERT_EQ(mount((Folder + "anderes.dbf").c_str(), table.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    Inputs.insert("anderes.dbf");
    const TProgramRun run = RunFloodextent(Folder, FaultyArguments());
    umount2(table.c_str(), 0);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find("->Fehler (4413)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("'flaeche.dbf': die Datei ist belegt (EBUSY)"), std::string::npos)
        << run.Err;
    ExpectPreviousSetKept();
}

} // namespace

} // namespace floodlib
