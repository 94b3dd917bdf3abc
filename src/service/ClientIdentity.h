#pragma once
#include <string>
#include <string_view>

// What the client says about itself: version, build and the user agent built from them.
// The rules take their inputs as arguments so they are tested without the build or the host.
namespace api {

// The build's raw texts; empty means the build carries none.
std::string versionFrom(std::string_view raw);  // "0" when empty
std::string buildFrom(std::string_view raw);    // "—" when empty

// "14.5.1" → "14.5", "12" → "12.0", "6.1.0-18-amd64" → "6.1"; empty when it starts with no number.
std::string majorMinor(std::string_view versionText);

// The running system as the user agent names it, in place of the Mac's "macOS" and its version.
struct OsVersion {
  std::string name;     // "Debian", "Fedora Linux", or "Linux"
  std::string version;  // raw text; majorMinor() takes it apart
  bool operator==(const OsVersion&) const = default;
};

// The distribution's NAME (less a trailing " GNU/Linux") and numeric VERSION_ID from
// os-release; without both, "Linux" and the kernel release. A distribution is what an
// operator recognises, and rolling ones (no VERSION_ID) still get a major.minor from the kernel.
OsVersion osVersionFrom(std::string_view osRelease, std::string_view kernelRelease);
// The above for this machine (/etc/os-release, then /usr/lib/os-release; uname).
const OsVersion& runningOsVersion();

// "Quorix-Mac/" + version + " (" + name + " " + major.minor + ")".
std::string userAgentFor(std::string_view version, std::string_view platformName,
                         std::string_view versionText);

}  // namespace api
