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
// Without a control file it writes a short successful log. Its arguments and working
// folder are recorded in "ucc-standin.args" beside the control file.
#include <chrono>
#include <cstdlib>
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
        while (std::getline(std::cin, ignored)) {
        }
    }

    {
        std::ofstream args(controlDir / "ucc-standin.args", std::ios::binary);
        args << "cwd=" << fs::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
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
    const int pace = control.count("pace") ? std::atoi(control["pace"].c_str()) : 0;
    for (const std::string &line : splitLines(printed)) {
        if (flag("ansi"))
            std::cout << "\x1b[1;31m" << line << "\x1b[0m\n";
        else
            std::cout << line << '\n';
        std::cout.flush();
        if (pace > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
    }

    if (flag("hang")) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (flag("crash"))
        std::abort();
    return control.count("exit") ? std::atoi(control["exit"].c_str()) : 0;
}
