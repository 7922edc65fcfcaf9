// Writes the signal state a started program inherited: the "SigBlk:" (blocked) and "SigIgn:"
// (ignored) lines of /proc/self/status, as they are. The file named by the first argument appears
// whole (written aside, then renamed).

#include <cstdio>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    std::ifstream status ("/proc/self/status");
    const std::string path (argv[1]);
    const auto partial = path + ".part";
    std::ofstream out (partial);

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("SigBlk:", 0) == 0 || line.rfind ("SigIgn:", 0) == 0)
            out << line << '\n';

    out.close();
    return status.eof() && out && std::rename (partial.c_str(), path.c_str()) == 0 ? 0 : 1;
}
