/*
 * Turns the argument list and a few environment variables into a checked set of options, or an
 * error text. A loop first collects the raw values and stops at the first bad argument; after it
 * the values are merged with variables and defaults, checked and made absolute. An option given on
 * the command line beats its variable, which beats the built-in default. Parsing sees the outside
 * world only through the Environment it is handed. Options may be half filled when an error is
 * set, so the error has to be looked at first.
 */
#include "CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

namespace {

namespace fs = std::filesystem;

// Leaves a path that already ends in a slash alone, so applying it twice is harmless. An empty
// path becomes "/".
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// Resolves ".." by text alone, without touching the disk, so the folder need not exist and links
// are not followed. For example, "../assets" against "/opt/game/bin" gives "/opt/game/assets/".
std::string absoluteFolder(const std::string& path, const std::string& workingDir) {
    fs::path p(path);
    if (p.is_relative())
        p = fs::path(workingDir) / p;
    return withSlash(p.lexically_normal().string());
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// An address the HTTP client can reach: a scheme it speaks and a host.
bool isServerAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string s(scheme);
        if (startsWith(url, s)) {
            return url.size() > s.size() && url[s.size()] != '/' &&
                   url.find_first_of(" \t\r\n") == std::string::npos;
        }
    }
    return false;
}

// from_chars skips no leading space and takes no sign for an unsigned type, so " 5", "+5" and "-5"
// fail. "10x" fails because parsing stops before the end, and a number too large for the type
// comes back as an error code.
std::optional<unsigned long> parseFrameCount(const std::string& text) {
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value == 0)
        return std::nullopt;
    return value;
}

// A missing or empty variable counts as unset.
std::optional<std::string> variable(const Environment& environment, const std::string& name) {
    // Calling an empty std::function would throw, so an Environment without a getter acts as one
    // with no variables set.
    if (!environment.get)
        return std::nullopt;
    std::optional<std::string> value = environment.get(name);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// With HOME as "/home/u" and no usable XDG_DATA_HOME, the result lies under
// "/home/u/.local/share/". A relative HOME is passed over too; with neither, the caller has to
// insist on --data.
std::optional<std::string> defaultDataDir(const Environment& environment) {
    // The data-home variable counts only when absolute, as the desktop's base-directory rules say.
    std::optional<std::string> dataHome = variable(environment, "XDG_DATA_HOME");
    if (dataHome && fs::path(*dataHome).is_absolute())
        return withSlash((fs::path(*dataHome) / Options::DATA_FOLDER_NAME).lexically_normal().string());
    std::optional<std::string> home = variable(environment, "HOME");
    if (home && fs::path(*home).is_absolute())
        return withSlash(
            (fs::path(*home) / ".local" / "share" / Options::DATA_FOLDER_NAME).lexically_normal().string());
    return std::nullopt;
}

}  // namespace

Environment Environment::process(const std::string& executableDir) {
    Environment environment;
    environment.get = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value)
            return std::nullopt;
        // Copied at once, because the buffer getenv points to can change when the environment
        // does.
        return std::string(value);
    };
    environment.executableDir = executableDir;
    // The error_code overload gives an empty path on failure instead of throwing.
    std::error_code ec;
    environment.workingDir = fs::current_path(ec).string();
    return environment;
}

ParseResult parseCommandLine(const std::vector<std::string>& args, const Environment& environment) {
    ParseResult result;
    Options& options = result.options;
    // Optionals keep "not given" apart from any value, which the fallbacks after the loop depend
    // on.
    std::optional<std::string> assets, data, server, status, screenshot, localServer;
    // These follow where each address came from, so that an error names the option or the variable
    // the user has to correct.
    std::string serverSource = "--server", statusSource = "--status";

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so the loop does not read it as an option. The value may
        // itself start with a dash: "--data --headless" takes "--headless" as the folder. When an
        // option is repeated, the last value wins.
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                result.error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--test-table") {
            options.testTable = true;
        } else if (arg == "--frames") {
            std::optional<std::string> text;
            if (!value(text))
                return result;
            std::optional<unsigned long> frames = parseFrameCount(*text);
            if (!frames) {
                result.error = "--frames needs a whole number above 0, not '" + *text + "'";
                return result;
            }
            options.frames = *frames;
        } else if (arg == "--assets") {
            if (!value(assets))
                return result;
        } else if (arg == "--data") {
            if (!value(data))
                return result;
        } else if (arg == "--server") {
            if (!value(server))
                return result;
        } else if (arg == "--status") {
            if (!value(status))
                return result;
        } else if (arg == "--screenshot") {
            if (!value(screenshot))
                return result;
        } else if (arg == "--local-server") {
            if (!value(localServer))
                return result;
        } else if (startsWith(arg, "-")) {
            result.error = "unknown option '" + arg + "'";
            return result;
        } else {
            result.error = "unexpected argument '" + arg + "'";
            return result;
        }
    }
    // Help skips the checks below, so it works even without a HOME. A bad argument anywhere in the
    // list still wins, since the loop has returned by then.
    if (options.help)
        return result;

    // The variable is looked up only when the option is absent, and the source changes only if it
    // holds something.
    if (!server && (server = variable(environment, Options::SERVER_URL_VARIABLE)))
        serverSource = Options::SERVER_URL_VARIABLE;
    if (!status && (status = variable(environment, Options::STATUS_URL_VARIABLE)))
        statusSource = Options::STATUS_URL_VARIABLE;
    if (localServer) {
        fs::path program(*localServer);
        if (program.is_relative())
            program = fs::path(environment.workingDir) / program;
        options.localServerProgram = program.lexically_normal().string();
        // A server named elsewhere wins: then none is started here.
        options.startLocalServer = !server;
    }
    // A named server's status document is its own, unless one is named too.
    if (server && !status && isServerAddress(*server)) {
        status = withSlash(*server) + Options::STATUS_PATH;
        statusSource = serverSource;
    }
    options.serverUrl = server.value_or(Options::DEFAULT_SERVER_URL);
    options.statusUrl = status.value_or(Options::DEFAULT_STATUS_URL);
    // Checked after merging, so an address from a variable meets the same test as one from an
    // option.
    if (!isServerAddress(options.serverUrl)) {
        result.error =
            serverSource + " must be an http:// or https:// address, not '" + options.serverUrl + "'";
        return result;
    }
    if (!isServerAddress(options.statusUrl)) {
        result.error =
            statusSource + " must be an http:// or https:// address, not '" + options.statusUrl + "'";
        return result;
    }
    // Paths are appended to the server's base address.
    options.serverUrl = withSlash(options.serverUrl);

    if (assets) {
        options.assetsDir = absoluteFolder(*assets, environment.workingDir);
    } else {
        // Based on the executable's folder, not the working one, so the default holds wherever the
        // game is started from.
        options.assetsDir = absoluteFolder("../assets", environment.executableDir);
    }
    if (screenshot) {
        fs::path p(*screenshot);
        if (p.is_relative())
            p = fs::path(environment.workingDir) / p;
        // A trailing slash leaves no file name: "shots/" is refused, while "shots/a.png" passes.
        if (!p.has_filename()) {
            result.error = "--screenshot needs a file name, not the folder '" + *screenshot + "'";
            return result;
        }
        options.screenshotPath = p.lexically_normal().string();
    }
    if (data) {
        options.dataDir = absoluteFolder(*data, environment.workingDir);
    } else if (std::optional<std::string> dir = defaultDataDir(environment)) {
        options.dataDir = *dir;
    } else {
        result.error = "no folder for the game's data: set HOME or XDG_DATA_HOME, or pass --data DIR";
        return result;
    }
    return result;
}

// Variable names and default addresses come from the same constants the parser uses. The option
// names are typed out here, so a change to the parser's branches has to be repeated in this text.
std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Runs the pool game on the desktop.\n"
           "\n"
           "  --headless      no window on screen (SDL's offscreen video driver)\n"
           "  --frames N      run N frames, then exit\n"
           "  --assets DIR    the application package (default: the build's assets folder)\n"
           "  --data DIR      where the game keeps its files (default: $XDG_DATA_HOME/" +
           std::string(Options::DATA_FOLDER_NAME) + "/ or ~/.local/share/" + Options::DATA_FOLDER_NAME +
           "/)\n"
           "  --server URL    the game server's base address (default: $" +
           Options::SERVER_URL_VARIABLE + ", else " + Options::DEFAULT_SERVER_URL +
           ")\n"
           "  --status URL    the server status document (default: $" +
           Options::STATUS_URL_VARIABLE + ", else " + Options::DEFAULT_STATUS_URL +
           ")\n"
           "  --screenshot FILE  write the last frame drawn to FILE as PNG\n"
           "  --test-table    for developers: open the test table once a player is signed in\n"
           "  --local-server PROGRAM  start this game server on a free local port and play against it\n"
           "                  (not when --server or $" +
           Options::SERVER_URL_VARIABLE + " names one)\n"
           "  --help          show this text\n";
}

}  // namespace host
