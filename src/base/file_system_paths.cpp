/*
 * Splits and joins paths as plain text, and resolves them against the disk where links matter.
 * ResolveInside builds on the rest: it follows the last component's links by hand, takes the real
 * path of what it reaches, and accepts it only beneath the real root. The answer holds for the
 * moment of the call, since links can change afterwards.
 */
#include "base/file_system.h"

#include "base/file_system_private.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Paths: their parts, their real form, and the check that one stays beneath a folder.

namespace base::fs {

using namespace detail;

// ---- paths

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A trailing slash gives an empty name: "a/b/" yields "", which ResolveInside refuses for a file
// that does not exist.
std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An absolute relative is not special: "/a" and "/b" give "/a//b". Callers must test for it first,
// as ResolveInside does with link targets.
std::string Join(std::string_view folder, std::string_view relative) {
    if (folder.empty())
        return std::string(relative);
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += relative;
    return path;
}

Result<std::string> RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be freed. Every component has
    // to exist.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return FailureOf<std::string>(errno, path);
    std::string resolved = real;
    std::free(real);
    return resolved;
}

Result<std::string> ResolveInside(const std::string& root, const std::string& path) {
    using R = Result<std::string>;
    const R realRoot = RealPath(root);
    if (!realRoot)
        return realRoot;
    std::string base = realRoot.value();
    // The closing slash keeps "/database" from passing as beneath "/data". The root itself is
    // refused too, since a path must be longer than base.
    if (base.back() != '/')
        base += '/';

    const R outside = R::Failed(FileFault::Outside, 0, {path});
    auto inside = [&](std::string resolved) {
        if (resolved.size() > base.size() && resolved.starts_with(base))
            return R(std::move(resolved));
        return outside;
    };

    std::string current = path;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop <= 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return FailureOf<std::string>(errno, path);
            // Not there (yet): where it would be created.
            const std::string last = BaseNameOf(current);
            if (last.empty() || last == "." || last == "..")
                return outside;
            // The file may be absent but its folder must exist, for only then can links and ".."
            // in it be resolved.
            const R folder = RealPath(DirectoryOf(current));
            if (!folder)
                return FailureOf<std::string>(folder.error(), path);
            return inside(Join(folder.value(), last));
        }
        if (!S_ISLNK(info.st_mode)) {
            const R real = RealPath(current);
            if (!real)
                return FailureOf<std::string>(real.error(), path);
            return inside(real.value());
        }
        // realpath fails on a link whose target does not exist, so the link is followed here to
        // learn where a file would be created. With root "/data", a link "/data/l" to "../etc/new"
        // becomes "/data/../etc/new", resolves to "/etc/new" and is outside.
        const R link = ReadLink(current);
        if (!link)
            return FailureOf<std::string>(link.error(), path);
        const std::string& target = link.value();
        current = target.starts_with('/') ? target : Join(DirectoryOf(current), target);
    }
    return FailureOf<std::string>(ELOOP, path);
}

Result<std::string> CurrentDirectory() {
    char* here = ::getcwd(nullptr, 0);
    if (!here)
        return FailureOf<std::string>(errno, ".");
    std::string path = here;
    std::free(here);
    return path;
}

// The directory belongs to the whole process, so relative paths in every thread change meaning.
Status ChangeDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0)
        return Failure(errno, path);
    return Succeeded();
}

} // namespace base::fs
