// Plays a game's "ucc" for tests and demonstrations. Copied into a game's System folder
// as ucc (or ucc-bin, ...), it reads "ucc-standin.ini" next to itself, or else in the
// working folder, with lines key=value:
//   log=FILE       copy FILE (relative to the control file's folder) as the log
//   nolog=1        write no log
//   logname=NAME   write the log under NAME instead of the one the arguments choose
//   stdout=FILE    print FILE's lines instead of the log's
//   pace=MS        wait MS milliseconds after each printed line
//   ansi=1         colour the printed lines with ANSI escapes
//   readstdin=1    read standard input to its end first
//   exit=N         exit code (default 0)
//   hang=1         never end (until killed)
//   crash=1        end by abort()
//   readonly=1     leave the working folder read-only at the end (for what follows
//                  a compile in a folder that can no longer be written)
//   built=A,B      build A and B: write A.u and B.u in the working folder, each only
//                  when it is not there (ucc make builds only packages without one)
//   make=1         build the game's packages instead of playing a given log (below)
//   gameini=FILE   in make mode, the INI whose EditPackages lines list the packages
//                  (relative to the working folder); an "ini=" argument wins
//   headings=KIND  in make mode, the heading style: ue1 ("----Core----"), ue2
//                  ("----Core - Release----", the default) or ut2004 (centred in 70)
// The environment variable KELVO_STANDIN_PACE, when set, replaces pace=.
// Without a control file it writes a short successful log. Its arguments and working
// folder are recorded in "ucc-standin.args" beside the control file.
//
// Make mode plays "ucc make" on the real files: for each listed package in order it
// prints the heading; a package whose <name>.u is in the working folder is only
// loaded. Any other is built from ../<name>/Classes (and the folders below it):
// "Analyzing...", "Parsing <class>" for each .uc file, then "Compiling <class>",
// pausing pace milliseconds after each of these lines. Two faults are found: a "var"
// line without ";" is an error, a "local" variable named nowhere else in its file a
// warning. A package without errors gets a <name>.u; the first package with errors
// ends the run with "Compile aborted due to errors." and "Failure - ...". The log
// has what was printed, each line tagged as ucc tags it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWithNoCase(const std::string &s, const std::string &prefix)
{
    return lower(s.substr(0, prefix.size())) == prefix;
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> readControl(const fs::path &path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// ucc's own rule: "log=" and "abslog=" in any letter case, with or without a dash.
fs::path logPathFromArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        while (!arg.empty() && arg.front() == '-')
            arg.erase(0, 1);
        if (startsWithNoCase(arg, "abslog=") && arg.size() > 7)
            return fs::path(arg.substr(7));
        if (startsWithNoCase(arg, "log=") && arg.size() > 4)
            return fs::current_path() / arg.substr(4);
    }
    return fs::current_path() / "ucc.log";
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(const std::string &s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The EditPackages list of an INI: "EditPackages=Name" lines, in order.
std::vector<std::string> editPackages(const fs::path &ini)
{
    std::vector<std::string> names;
    std::ifstream in(ini, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (startsWithNoCase(line, "editpackages="))
            names.push_back(trimmed(line.substr(13)));
    }
    return names;
}

// The entry of folder named name in any letter case; empty when there is none.
fs::path entryAnyCase(const fs::path &folder, const std::string &name)
{
    std::error_code ec;
    if (fs::exists(folder / name, ec))
        return folder / name;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (lower(entry.path().filename().string()) == lower(name))
            return entry.path();
    }
    return {};
}

std::string heading(const std::string &name, const std::string &kind)
{
    if (kind == "ue1")
        return std::string(20, '-') + name + std::string(20, '-');
    const std::string text = name + " - Release";
    if (kind == "ut2004" && text.size() < 70) {
        const size_t left = (70 - text.size()) / 2;
        return std::string(left, '-') + text + std::string(70 - text.size() - left, '-');
    }
    return std::string(20, '-') + text + std::string(20, '-');
}

struct Diagnostic {
    bool error = false;
    std::string file;
    int line = 0;
    std::string message;
};

// The faults make mode finds in one class file.
std::vector<Diagnostic> checkClass(const fs::path &file)
{
    std::vector<std::string> lines;
    {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    std::vector<Diagnostic> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if ((startsWithNoCase(line, "var ") || startsWithNoCase(line, "var(")) && line.back() != ';') {
            found.push_back({ true, file.string(), int(i + 1), "Missing ';' after '" + line + "'" });
        } else if (startsWithNoCase(line, "local ") && line.back() == ';') {
            const std::string body = line.substr(0, line.size() - 1);
            const auto space = body.find_last_of(" \t,");
            const std::string variable = body.substr(space + 1);
            int uses = 0;
            for (const std::string &other : lines) {
                for (size_t at = other.find(variable); at != std::string::npos; at = other.find(variable, at + 1)) {
                    const bool before = at > 0 && isIdentifierChar(other[at - 1]);
                    const bool after = at + variable.size() < other.size() && isIdentifierChar(other[at + variable.size()]);
                    uses += before || after ? 0 : 1;
                }
            }
            if (uses <= 1)
                found.push_back({ false, file.string(), int(i + 1), "'" + variable + "' : unreferenced local variable" });
        }
    }
    return found;
}

std::string logTime()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", std::localtime(&now));
    return text;
}

// Plays "ucc make" on the game's files; returns the exit code.
int make(std::map<std::string, std::string> &control, int argc, char **argv, std::ostream *log, int pace, int exitCode)
{
    const auto say = [&](const std::string &printed, const std::string &logged, bool pause) {
        std::cout << printed << '\n';
        std::cout.flush();
        if (log) {
            *log << logged << "\r\n";
            log->flush();
        }
        if (pause && pace > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
    };
    const auto note = [&](const std::string &text) { say(text, "Log: " + text, false); };

    fs::path ini = control.count("gameini") ? fs::current_path() / control["gameini"] : fs::path();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        while (!arg.empty() && arg.front() == '-')
            arg.erase(0, 1);
        if (startsWithNoCase(arg, "ini=") && arg.size() > 4)
            ini = fs::current_path() / arg.substr(4);
    }
    const std::string kind = control.count("headings") ? control["headings"] : "ue2";
    if (log)
        *log << "Log: Log file open, " << logTime()
             << "\r\nInit: Version: 3369\r\nLog: Executing Class Editor.MakeCommandlet\r\n";

    int warnings = 0;
    for (const std::string &name : editPackages(ini)) {
        const std::string title = heading(name, kind);
        say(title, "Heading: " + title, true);
        if (!entryAnyCase(fs::current_path(), name + ".u").empty())
            continue;
        const fs::path classes = entryAnyCase(entryAnyCase(fs::current_path().parent_path(), name), "Classes");
        std::vector<fs::path> sources;
        std::error_code ec;
        if (!classes.empty()) {
            for (const auto &entry : fs::recursive_directory_iterator(classes, ec)) {
                if (entry.is_regular_file() && lower(entry.path().extension().string()) == ".uc")
                    sources.push_back(entry.path());
            }
        }
        std::sort(sources.begin(), sources.end());
        say("Analyzing...", "Log: Analyzing...", true);
        if (sources.empty()) {
            note("Can't find files matching ..\\" + name + "\\Classes\\*.uc");
            say("Exiting due to error", "Exit: Exiting due to error", false);
            return 1;
        }
        for (const fs::path &source : sources)
            say("Parsing " + source.stem().string(), "Log: Parsing " + source.stem().string(), true);
        int errors = 0;
        for (const fs::path &source : sources) {
            say("Compiling " + source.stem().string(), "Log: Compiling " + source.stem().string(), true);
            for (const Diagnostic &d : checkClass(source)) {
                const std::string where
                    = d.file + "(" + std::to_string(d.line) + ") : " + (d.error ? "Error, " : "Warning, ") + d.message;
                say(where, (d.error ? "Error: " : "Warning: ") + where, false);
                (d.error ? errors : warnings) += 1;
            }
            if (errors > 0)
                break;
        }
        if (errors > 0) {
            note("Compile aborted due to errors.");
            note("Failure - " + std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s)");
            if (log)
                *log << "Log: Log file closed, " << logTime() << "\r\n";
            return exitCode;
        }
        std::ofstream(fs::current_path() / (name + ".u"), std::ios::binary) << "stand-in package " << name << '\n';
        if (log)
            *log << "Log: Moving 'Save.tmp' to '" << name << ".u'\r\n";
    }
    note("Success - 0 error(s), " + std::to_string(warnings) + " warning(s)");
    if (log)
        *log << "Log: Log file closed, " << logTime() << "\r\n";
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path exeDir = fs::absolute(fs::path(argv[0])).parent_path();
    fs::path controlDir = exeDir;
    if (!fs::exists(controlDir / "ucc-standin.ini") && fs::exists(fs::current_path() / "ucc-standin.ini"))
        controlDir = fs::current_path();
    auto control = readControl(controlDir / "ucc-standin.ini");
    const auto flag = [&](const char *key) { return control.count(key) && control[key] == "1"; };

    if (flag("readstdin")) {
        std::string ignored;
        while (std::getline(std::cin, ignored)) { }
    }

    {
        std::ofstream args(controlDir / "ucc-standin.args", std::ios::binary);
        args << "cwd=" << fs::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
    }

    int pace = control.count("pace") ? std::atoi(control["pace"].c_str()) : 0;
    if (const char *paceVariable = std::getenv("KELVO_STANDIN_PACE"))
        pace = std::atoi(paceVariable);
    const int exitCode = control.count("exit") ? std::atoi(control["exit"].c_str()) : 0;

    if (flag("make")) {
        fs::path logPath = logPathFromArguments(argc, argv);
        if (control.count("logname"))
            logPath = fs::current_path() / control["logname"];
        std::ofstream logFile;
        if (!flag("nolog"))
            logFile.open(logPath, std::ios::binary | std::ios::trunc);
        return make(control, argc, argv, flag("nolog") ? nullptr : &logFile, pace, exitCode);
    }

    std::string log = "Log: Log file open, 01/02/25 10:00:00\nLog: Success - 0 error(s), 0 warning(s)\n";
    if (control.count("log"))
        log = readFile(controlDir / control["log"]);
    if (!flag("nolog")) {
        fs::path logPath = logPathFromArguments(argc, argv);
        if (control.count("logname"))
            logPath = fs::current_path() / control["logname"];
        std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
        out << log;
    }

    const std::string printed = control.count("stdout") ? readFile(controlDir / control["stdout"]) : log;
    for (const std::string &line : splitLines(printed)) {
        if (flag("ansi"))
            std::cout << "\x1b[1;31m" << line << "\x1b[0m\n";
        else
            std::cout << line << '\n';
        std::cout.flush();
        if (pace > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
    }

    if (control.count("built")) {
        std::string names = control["built"] + ',';
        for (std::size_t start = 0, comma; (comma = names.find(',', start)) != std::string::npos; start = comma + 1) {
            const std::string name = names.substr(start, comma - start);
            if (!name.empty() && !fs::exists(fs::current_path() / (name + ".u")))
                std::ofstream(fs::current_path() / (name + ".u"), std::ios::binary | std::ios::trunc)
                    << "stand-in package " << name << '\n';
        }
    }
    if (flag("hang")) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (flag("crash"))
        std::abort();
    if (flag("readonly")) {
        std::error_code ec;
        fs::permissions(fs::current_path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
            fs::perm_options::remove, ec);
    }
    return exitCode;
}
