/*
 * Checks how command line arguments and environment variables become Options. Each test passes
 * parseCommandLine an argument list and a made-up Environment, so the machine's own variables and
 * folders play no part, and then reads the ParseResult, which holds the options or an error text.
 * Flags win over variables, and variables win over the built-in defaults.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using host::Environment;
using host::Options;
using host::parseCommandLine;

// Builds an environment with fixed folders and just the given variables. Called without an
// argument it has HOME alone; called with {} it has no variables at all, not even HOME.
Environment fakeEnvironment(const std::map<std::string, std::string>& variables = {
                                {"HOME", "/home/player"}}) {
    Environment environment;
    // The map is captured by copy because the function outlives the argument, which is often a
    // temporary.
    environment.get = [variables](const std::string& name) -> std::optional<std::string> {
        auto it = variables.find(name);
        if (it == variables.end())
            return std::nullopt;
        // A variable set to an empty text is returned as such, not as nullopt, so the parser
        // itself has to treat it as unset.
        return it->second;
    };
    environment.executableDir = "/src/build/host/";
    environment.workingDir = "/work/here";
    return environment;
}

TEST(CommandLineTest, DefaultsComeFromTheBuildFolderAndHome) {
    host::ParseResult result = parseCommandLine({}, fakeEnvironment());
    ASSERT_TRUE(result.ok()) << result.error;
    const Options& options = result.options;
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.headless);
    // Zero stands for no frame limit given; it cannot be confused with a typed value, since
    // --frames 0 is refused.
    EXPECT_EQ(options.frames, 0u);
    // The assets folder is a sibling of the executable's folder: /src/build/host/ leads to
    // /src/build/assets/. Folders end in a slash.
    EXPECT_EQ(options.assetsDir, "/src/build/assets/");
    EXPECT_EQ(options.dataDir, "/home/player/.local/share/quillmoor-pool/");
    EXPECT_EQ(options.serverUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(options.statusUrl, "http://127.0.0.1:8080/status");
    EXPECT_EQ(options.screenshotPath, "");
    EXPECT_FALSE(options.testTable) << "a player's run never opens the developer's table";
}

// Relative paths are resolved against the working folder. Folders and the server address gain a
// closing slash, while the status address and the screenshot, being single documents, do not.
TEST(CommandLineTest, EveryFlagIsRead) {
    host::ParseResult result =
        parseCommandLine({"--headless", "--frames", "300", "--assets", "pkg", "--data", "/tmp/d", "--server",
                          "https://pool.example:9000/api", "--status", "https://pool.example:9000/status",
                          "--screenshot", "shots/../last.png", "--test-table"},
                         fakeEnvironment());
    ASSERT_TRUE(result.ok()) << result.error;
    const Options& options = result.options;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 300u);
    EXPECT_EQ(options.assetsDir, "/work/here/pkg/");  // relative to the working folder
    EXPECT_EQ(options.dataDir, "/tmp/d/");
    EXPECT_EQ(options.serverUrl, "https://pool.example:9000/api/");  // paths are appended to it
    EXPECT_EQ(options.statusUrl, "https://pool.example:9000/status");
    // The path is also tidied: shots/.. cancels out, leaving the file directly in the working
    // folder.
    EXPECT_EQ(options.screenshotPath, "/work/here/last.png");
    EXPECT_TRUE(options.testTable);
}

TEST(CommandLineTest, EnvironmentGivesDefaultsThatFlagsOverride) {
    Environment environment = fakeEnvironment({{"HOME", "/home/player"},
                                               {"XDG_DATA_HOME", "/xdg/data"},
                                               {"POOL_SERVER_URL", "http://10.0.0.2:8080/"},
                                               {"POOL_STATUS_URL", "http://10.0.0.2:8080/up"}});
    host::ParseResult fromEnvironment = parseCommandLine({}, environment);
    ASSERT_TRUE(fromEnvironment.ok()) << fromEnvironment.error;
    EXPECT_EQ(fromEnvironment.options.dataDir, "/xdg/data/quillmoor-pool/");
    EXPECT_EQ(fromEnvironment.options.serverUrl, "http://10.0.0.2:8080/");
    EXPECT_EQ(fromEnvironment.options.statusUrl, "http://10.0.0.2:8080/up");

    // The same environment is used again, so each value that differs now must come from a flag.
    host::ParseResult fromFlags =
        parseCommandLine({"--server", "http://a/", "--status", "http://a/s", "--data", "d"}, environment);
    ASSERT_TRUE(fromFlags.ok()) << fromFlags.error;
    EXPECT_EQ(fromFlags.options.serverUrl, "http://a/");
    EXPECT_EQ(fromFlags.options.statusUrl, "http://a/s");
    EXPECT_EQ(fromFlags.options.dataDir, "/work/here/d/");
}

// A relative XDG_DATA_HOME is passed over in favour of HOME rather than joined to the working
// folder. With neither variable usable the error names --data, the flag that makes the same empty
// environment work.
TEST(CommandLineTest, DataFolderFallsBackFromARelativeDataHomeAndFailsWithoutAny) {
    host::ParseResult relative =
        parseCommandLine({}, fakeEnvironment({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel/data"}}));
    ASSERT_TRUE(relative.ok()) << relative.error;
    EXPECT_EQ(relative.options.dataDir, "/home/p/.local/share/quillmoor-pool/");

    host::ParseResult none = parseCommandLine({}, fakeEnvironment({}));
    EXPECT_NE(none.error.find("--data"), std::string::npos) << none.error;
    EXPECT_TRUE(parseCommandLine({"--data", "/d"}, fakeEnvironment({})).ok());
}

// The environment has no HOME, which makes a run without arguments fail, so asking for help must
// not depend on finding a data folder.
TEST(CommandLineTest, HelpNeedsNothingElse) {
    host::ParseResult result = parseCommandLine({"--help"}, fakeEnvironment({}));
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.options.help);
    EXPECT_NE(host::usage("pool-game").find("--frames N"), std::string::npos);
}

TEST(CommandLineTest, BadInputIsAClearError) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> variables;
        std::string expected;  // a fragment of the error
    };
    const std::vector<Case> cases = {
        {{"--fast"}, {}, "unknown option '--fast'"},
        {{"extra"}, {}, "unexpected argument 'extra'"},
        {{"--frames"}, {}, "--frames needs a value"},
        {{"--frames", ""}, {}, "--frames needs a value"},
        {{"--frames", "0"}, {}, "whole number above 0"},
        {{"--frames", "-3"}, {}, "whole number above 0"},
        {{"--frames", "12x"}, {}, "whole number above 0"},
        {{"--frames", "99999999999999999999999"}, {}, "whole number above 0"},
        {{"--data"}, {}, "--data needs a value"},
        {{"--assets"}, {}, "--assets needs a value"},
        {{"--screenshot"}, {}, "--screenshot needs a value"},
        {{"--screenshot", "shots/"}, {}, "--screenshot needs a file name"},
        {{"--server", "127.0.0.1:8080"}, {}, "--server must be an http:// or https:// address"},
        {{"--server", "http://"}, {}, "--server must be"},
        {{"--status", "ftp://x/status"}, {}, "--status must be"},
        {{}, {{"POOL_SERVER_URL", "localhost"}}, "POOL_SERVER_URL must be"},
        {{}, {{"POOL_STATUS_URL", "http:///status"}}, "POOL_STATUS_URL must be"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> variables = c.variables;
        // HOME is always set, so that a missing data folder cannot be the error that is reported
        // instead of the expected one.
        variables["HOME"] = "/home/player";
        host::ParseResult result = parseCommandLine(c.args, fakeEnvironment(variables));
        SCOPED_TRACE(c.expected);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

// An empty server address falls back to the default, whereas a non-empty bad one such as localhost
// is an error.
TEST(CommandLineTest, EmptyEnvironmentValuesCountAsUnset) {
    host::ParseResult result = parseCommandLine(
        {}, fakeEnvironment({{"HOME", "/h"}, {"POOL_SERVER_URL", ""}, {"XDG_DATA_HOME", ""}}));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.options.serverUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(result.options.dataDir, "/h/.local/share/quillmoor-pool/");
}

}  // namespace

namespace {

// Naming a server by flag or by variable turns the local one off, even when --local-server is
// given too.
TEST(CommandLineTest, ALocalServerIsStartedOnlyWhileNoOtherIsNamed) {
    host::ParseResult local = parseCommandLine({"--local-server", "build/server/pool-server"}, fakeEnvironment());
    ASSERT_TRUE(local.ok()) << local.error;
    EXPECT_TRUE(local.options.startLocalServer);
    EXPECT_EQ(local.options.localServerProgram, "/work/here/build/server/pool-server");

    host::ParseResult named =
        parseCommandLine({"--local-server", "/s/pool-server", "--server", "http://10.0.0.2:9000/g"}, fakeEnvironment());
    ASSERT_TRUE(named.ok()) << named.error;
    EXPECT_FALSE(named.options.startLocalServer);
    EXPECT_EQ(named.options.serverUrl, "http://10.0.0.2:9000/g/");
    // Without --status the address follows from the named server: its base with the closing slash,
    // then status.
    EXPECT_EQ(named.options.statusUrl, "http://10.0.0.2:9000/g/status") << "the named server's own document";

    host::ParseResult fromEnvironment = parseCommandLine(
        {"--local-server", "/s/pool-server"}, fakeEnvironment({{"HOME", "/h"}, {"POOL_SERVER_URL", "http://a/"}}));
    ASSERT_TRUE(fromEnvironment.ok()) << fromEnvironment.error;
    EXPECT_FALSE(fromEnvironment.options.startLocalServer);
    EXPECT_EQ(fromEnvironment.options.statusUrl, "http://a/status");

    EXPECT_FALSE(parseCommandLine({}, fakeEnvironment()).options.startLocalServer);
    // The flag needs the program's path as its value.
    EXPECT_FALSE(parseCommandLine({"--local-server"}, fakeEnvironment()).ok());
}

}  // namespace
