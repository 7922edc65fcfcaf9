// Writes what a started program inherited: its open descriptors (one number a line, from
// /proc/self/fd, without the one reading that folder) and then "session leader" when it leads a
// session of its own. The file named by the first argument appears whole (written aside, then
// renamed).

#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    auto* folder = ::opendir ("/proc/self/fd");

    if (folder == nullptr)
        return 1;

    const std::string path (argv[1]);
    const auto partial = path + ".part";
    auto* out = std::fopen (partial.c_str(), "w");

    if (out == nullptr)
        return 1;

    // Read before the output was opened would miss it; its number is known and left out below.
    const auto outputDescriptor = ::fileno (out);

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);

        if (name == "." || name == ".." || std::stoi (name) == ::dirfd (folder) ||
            std::stoi (name) == outputDescriptor)
            continue;

        std::fprintf (out, "%s\n", name.c_str());
    }

    ::closedir (folder);

    if (::getsid (0) == ::getpid())
        std::fprintf (out, "session leader\n");

    const auto written = std::fclose (out) == 0;
    return written && std::rename (partial.c_str(), path.c_str()) == 0 ? 0 : 1;
}
