// The command line and keys files of the headless mode: every bad input is
// refused with its reason and exit code 2 before anything runs.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/command_line.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

// Runs the game as a child process through RunTorvel and compares its exit code, stdout, stderr
// and the files it leaves with tables of expected results. One test calls ParseCommandLine
// directly instead, since parsing is all it needs. A table row pairs an input with a fragment of
// the expected message, so the wording around that fragment can change without breaking the row.
// The process tests make their TempWorkFolder first, because the keys and trace files are given by
// relative names that the test and the child process must both find.
struct BadArguments {
    std::vector<std::string> args;
    const char* reason;  // part of the message on stderr
};

// A row passes only if four things hold together: exit code 2, the reason on stderr, nothing on
// stdout, and no data file from a started game.
TEST(HeadlessArguments, BadArgumentsExitWithCode2AndTheUsage) {
    // All rows share this folder, so if one row does start the game, the file it leaves fails the
    // later rows too. Look at the first failure.
    TempWorkFolder folder;
    // Many rows sit just past a limit. 18446744073709551616 is 2 to the power 64, one more than an
    // unsigned 64-bit number holds; 2026 is no leap year, so it has no February 29; hour 24 is one
    // past 23. An option name after --frames counts as a missing value, while -3 is taken as the
    // value and then refused as a number.
    const BadArguments cases[] = {
        {{"--frames", "5"}, "--frames needs --headless"},
        {{"--headless"}, "--headless needs --frames N"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--frames", "--seed", "3"}, "--frames needs a value"},
        {{"--headless", "--frames", "-3"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "12x"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "1000000001"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "99999999999999999999999"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "5", "--frames", "6"}, "--frames given twice"},
        {{"--headless", "--headless", "--frames", "5"}, "--headless given twice"},
        {{"--headless", "--frames", "5", "--seed", "abc"}, "--seed needs a whole number"},
        {{"--headless", "--frames", "5", "--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--headless", "--frames", "5", "--seed", "-1"}, "--seed needs a whole number"},
        {{"--headless", "--frames", "5", "--now", "2026-02-29 00:00:00"}, "--now needs a date and time"},
        {{"--headless", "--frames", "5", "--now", "2026-01-01T00:00:00"}, "--now needs a date and time"},
        {{"--headless", "--frames", "5", "--now", "2026-01-01 24:00:00"}, "--now needs a date and time"},
        {{"--headless", "--frames", "5", "--now", "2026-1-1 0:00:00"}, "--now needs a date and time"},
        {{"--headless", "--frames", "5", "--trace", "-", "--trace-only", "Scene,Bogus"},
         "unknown trace kind 'Bogus'"},
        {{"--headless", "--frames", "5", "--trace", "-", "--trace-only", "Scene,,PlaySound"}, "empty name"},
        {{"--headless", "--frames", "5", "--trace-only", "Scene"}, "--trace-only needs --trace"},
        {{"--headless", "--frames", "5", "--keys", ""}, "--keys needs a file name"},
        {{"--headless", "--frames", "5", "--keys", "missing.keys"}, "missing.keys: cannot read"},
        {{"--headless", "--frames", "5", "--keys", "."}, ".: cannot read: Is a directory"},
        {{"--headless", "--frames", "5", "--trace", "no/such/folder/t.txt"}, "cannot write the trace"},
        {{"--headless", "--frames", "5", "--record-keys", "k.txt"}, "cannot be combined with --headless"},
        {{"--seed", "5"}, "--seed needs --headless or --record-keys"},
        {{"--keys", "k.txt"}, "--keys needs --headless"},
        {{"--audio-out", "a.wav"}, "--audio-out needs --headless"},
        {{"--headless", "--frames", "5", "--audio-out", ""}, "--audio-out needs a file name"},
        {{"--headless", "--frames", "5", "--audio-out", "no/such/folder/a.wav"}, "cannot write the audio"},
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--replay", "r.torvel-replay", "--verify", "r.torvel-replay"}, "--verify cannot be combined with --replay"},
        {{"--headless", "--frames", "5", "--replay", "r.torvel-replay"}, "--frames cannot be combined with --replay"},
        {{"--headless", "--replay", "r.torvel-replay", "--keys", "k.txt"}, "--keys cannot be combined with --replay"},
        {{"--replay", "r.torvel-replay", "--trace", "-"}, "--trace needs --headless"},
        {{"--headless", "--verify", "r.torvel-replay"}, "takes no --headless"},
        {{"--verify", "r.torvel-replay", "--seed", "3"}, "--seed cannot be combined with --verify"},
        {{"replay.keys"}, "unknown argument 'replay.keys'"},
        {{"--headless=1", "--frames", "5"}, "unknown argument '--headless=1'"},
    };
    for (const BadArguments& c : cases) {
        std::string shown;
        // The joined arguments only label a failure. An empty argument shows up as nothing but an
        // extra space.
        for (const std::string& a : c.args) shown += a + " ";
        const ProcessResult r = RunTorvel(c.args);
        EXPECT_EQ(r.exitCode, 2) << shown;
        // The reason may stand anywhere in stderr, so a prefix or the usage text around it does
        // not matter here.
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << shown << "\n" << r.err;
        // Files that cannot be opened are no misuse of the command line.
        if (std::string(c.reason).find("cannot") == std::string::npos) {
            // A new row gets this check unless its reason contains the word "cannot".
            EXPECT_NE(r.err.find("usage: torvel"), std::string::npos) << shown;
        }
        // Errors belong on stderr alone, so a caller reading a trace from stdout never gets a
        // message mixed into it.
        EXPECT_TRUE(r.out.empty()) << shown;
        EXPECT_FALSE(folder.exists("最終飛行距離データ.torvel")) << shown << ": the game ran";
    }
}

// The largest frame count is taken (one more is refused above).
TEST(HeadlessArguments, TheLargestFrameCountIsTaken) {
    // Built from the constant, so the test follows a change of the limit; the row with 1000000001
    // above has to be changed by hand. The string must outlive the parse, because argv points into
    // it.
    const std::string most = std::to_string(kMaxHeadlessFrames);
    const char* argv[] = {"torvel", "--headless", "--frames", most.c_str()};
    CommandLine cl;
    std::string error;
    // The count of 4 includes the program name in argv[0]. Only the parser runs here, as a real
    // run would have to play kMaxHeadlessFrames frames.
    ASSERT_TRUE(ParseCommandLine(4, argv, cl, error)) << error;
    EXPECT_EQ(cl.frames, kMaxHeadlessFrames);
}

TEST(HeadlessArguments, HelpPrintsTheUsageAndExitsWith0) {
    TempWorkFolder folder;
    const ProcessResult r = RunTorvel({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // 13 is the length of "usage: torvel", so this requires the output to start with that text,
    // with nothing printed before it. Change both together.
    EXPECT_EQ(r.out.compare(0, 13, "usage: torvel"), 0) << r.out;
    EXPECT_NE(r.out.find("--trace-only"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

// Gives each value in the same argument as its option; the space inside the --now value must
// survive as part of it. The trace goes to stdout through "-" and the whole of stdout is compared,
// so any other output there fails the test.
TEST(HeadlessArguments, OptionsTakeTheirValueAfterAnEqualsSignToo) {
    TempWorkFolder folder;
    const ProcessResult r =
        RunTorvel({"--headless", "--frames=3", "--seed=7", "--now=2026-06-30 23:59:59", "--trace=-",
                   "--trace-only=Scene,PlaySound"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Only the music of the start-up, then the title: no Scene change in 3 frames.
    EXPECT_EQ(r.out, "0 PlaySound data/bgm/Hazard.wav 3 1\n");
}

// The place must open stderr, while the reason may follow anywhere after it.
struct BadKeys {
    const char* text;
    const char* where;   // "keys.txt:LINE: "
    const char* reason;  // part of the message after it
};

TEST(HeadlessKeysFile, AMalformedLineIsReportedWithFileAndLine) {
    TempWorkFolder folder;
    // The entry behind the 300 spaces is well formed, so only the length, 306 characters against a
    // limit of 200, can be the cause of the refusal. The table keeps a pointer into this string,
    // so it has to stay alive as long as the table.
    const std::string longLine = std::string(300, ' ') + "1 2 UP\n";
    // The NUL is appended as a single char because a plain literal would be cut off there. For the
    // same reason this text is tested after the loop: the table holds C strings, which end at the
    // first NUL.
    const std::string withNul = std::string("1 2 UP\n3 4 ") + '\0' + "DOWN\n";
    const BadKeys cases[] = {
        {"0 3 UP\n", "keys.txt:1: ", "bad frame number '0'"},
        {"-1 3 UP\n", "keys.txt:1: ", "bad frame number '-1'"},
        {"+1 3 UP\n", "keys.txt:1: ", "bad frame number '+1'"},
        {"1.5 3 UP\n", "keys.txt:1: ", "bad frame number '1.5'"},
        {"1 99999999999 UP\n", "keys.txt:1: ", "bad frame number '99999999999'"},
        {"1 1000000001 UP\n", "keys.txt:1: ", "bad frame number '1000000001'"},
        {"5 3 UP\n", "keys.txt:1: ", "first frame 5 is after last frame 3"},
        {"1 3 ENTER\n", "keys.txt:1: ", "unknown key 'ENTER'"},
        {"1 3 up\n", "keys.txt:1: ", "unknown key 'up'"},
        {"1 3 UP junk\n", "keys.txt:1: ", "unexpected 'junk' after the entry"},
        {"1 3\n", "keys.txt:1: ", "expected 'FIRST LAST KEY' or 'FRAME WHEEL NOTCHES'"},
        {"RETURN\n", "keys.txt:1: ", "expected 'FIRST LAST KEY'"},
        {"7 WHEEL\n", "keys.txt:1: ", "the wheel turn has no notches"},
        {"7 WHEEL abc\n", "keys.txt:1: ", "bad wheel notches 'abc'"},
        {"7 WHEEL nan\n", "keys.txt:1: ", "bad wheel notches 'nan'"},
        {"7 WHEEL 1e400\n", "keys.txt:1: ", "bad wheel notches '1e400'"},
        {"7 WHEEL -2000000\n", "keys.txt:1: ", "bad wheel notches '-2000000'"},
        {"7 WHEEL 1 2\n", "keys.txt:1: ", "unexpected '2' after the entry"},
        {"0 WHEEL 1\n", "keys.txt:1: ", "bad frame number '0'"},
        // Comments and blank lines still count as lines.
        {"# a replay\n\n1 2 UP # held\n1 2 DOWN x\n", "keys.txt:4: ", "unexpected 'x'"},
        {"1 2 UP\r\n3 4 LEFTT\r\n", "keys.txt:2: ", "unknown key 'LEFTT'"},
        {longLine.c_str(), "keys.txt:1: ", "line longer than 200 characters"},
        {"1 2 \x1b[31mUP\n", "keys.txt:1: ", "unknown key '\\x1B[31mUP'"},
    };
    for (const BadKeys& c : cases) {
        WriteTextFile("keys.txt", c.text);
        // The trace file is the witness that nothing ran: it must not even be created before the
        // keys file has been accepted.
        const ProcessResult r = RunTorvel({"--headless", "--frames", "5", "--keys", "keys.txt", "--trace", "t.txt"});
        EXPECT_EQ(r.exitCode, 2) << c.text;
        // Comparing from position 0 means the message has to begin with file and line, without a
        // program name in front.
        EXPECT_EQ(r.err.compare(0, std::strlen(c.where), c.where), 0) << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.text << "\n" << r.err;
        EXPECT_FALSE(folder.exists("t.txt")) << c.text << ": the run started";
    }
    WriteTextFile("keys.txt", withNul);
    const ProcessResult r = RunTorvel({"--headless", "--frames", "5", "--keys", "keys.txt"});
    EXPECT_EQ(r.exitCode, 2);
    // The whole of stderr is compared, so this also shows that a bad keys file does not bring up
    // the usage text.
    EXPECT_EQ(r.err, "keys.txt:2: NUL byte in the line\n");
}

TEST(HeadlessKeysFile, CommentsBlankLinesAndLineEndingsAreAccepted) {
    TempWorkFolder folder;
    // Tabs, CRLF, a comment after an entry, overlapping spans and no final newline.
    WriteTextFile("keys.txt",
                  "# --seed 3 --now \"2026-01-01 00:00:00\"\r\n"
                  "\r\n"
                  "   # indented comment\n"
                  "2\t3\tLCONTROL   # screenshot\r\n"
                  "3 4 LCONTROL\n"
                  "5 WHEEL -0.25\n"
                  "1000000000 1000000000 RCONTROL");
    // The run has 6 frames, so the last entry, at the largest frame number a keys file may hold,
    // is accepted but never reached. The two LCONTROL spans, 2 to 3 and 3 to 4, share frame 3.
    const ProcessResult r = RunTorvel(
        {"--headless", "--frames", "6", "--keys", "keys.txt", "--trace", "-", "--trace-only", "SaveDrawScreen"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // CONTROL held over frames 2..4 without a break is one press.
    EXPECT_EQ(r.out, "2 SaveDrawScreen スクリーンショット/Torvelプレイ画面_1.bmp\n");
}

}  // namespace
