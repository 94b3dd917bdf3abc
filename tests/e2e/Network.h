#pragma once
// Real networks for the end-to-end tests: the test process moves into a network and mount
// namespace of its own (everything it starts after that lives there), where a hosts file and
// a certificate bundle of the test's are bound over the machine's. nginx is the service's TLS
// front with certificates of a certificate authority made for the test; tinyproxy is the
// desktop's proxy. No file of the machine changes: the mounts end with the process.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/Client.h"

namespace e2e::net {

// The machine's files the namespace replaces for everything started from this process.
inline constexpr const char* kHosts = "/etc/hosts";
inline constexpr const char* kBundle = "/etc/ssl/certs/ca-certificates.crt";

inline bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Moves this process (which must not have started a thread yet) into namespaces of its own,
// loopback up. As root no user namespace is needed; otherwise one maps this user to root.
// Empty when done, else why not.
inline std::string isolate() {
  static const std::string why = []() -> std::string {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    int flags = CLONE_NEWNET | CLONE_NEWNS;
    if (uid != 0) flags |= CLONE_NEWUSER;
    if (::unshare(flags) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (uid != 0) {
      writeFile("/proc/self/setgroups", "deny");
      if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
          !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return "no user mapping";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("private mounts: ") + std::strerror(errno);
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &lo) == 0;
    lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
    up = up && ::ioctl(s, SIOCSIFFLAGS, &lo) == 0;
    if (s >= 0) ::close(s);
    if (!up) return "loopback stays down";
    // The engine's resolver asks only for address families the machine has an address of
    // beyond loopback's own: one such address, on loopback, is enough.
    auto added = runProcess({"/usr/sbin/ip", "address", "add", "10.213.0.1/32", "dev", "lo"}, {},
                            ProcessErrors::captured);
    return added.exitCode == 0 ? "" : "no address for the namespace: " + added.out;
  }();
  return why;
}

// `file` seen at `target` from now on, by this process and what it starts.
inline bool bindOver(const std::filesystem::path& file, const std::filesystem::path& target) {
  return ::mount(file.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

inline ProcessResult openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, {}, ProcessErrors::captured);
}

// A certificate authority of the test's, and server certificates it (or another) signs.
inline int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class Authority {
 public:
  // `folder` under `dir` holds its files; `name` is its subject.
  Authority(const std::filesystem::path& dir, const std::string& folder, const std::string& name) : dir_(dir / folder) {
    std::filesystem::create_directories(dir_ / "issued");
    writeFile(dir_ / "index.txt", "");
    writeFile(dir_ / "serial", "1000\n");
    writeFile(dir_ / "ca.cnf",
              "[ca]\ndefault_ca = own\n[own]\ndir = " + dir_.string() +
                  "\ndatabase = $dir/index.txt\nserial = $dir/serial\nnew_certs_dir = $dir/issued\n"
                  "certificate = $dir/ca.pem\nprivate_key = $dir/ca.key\ndefault_md = sha256\n"
                  "policy = anything\nunique_subject = no\ncopy_extensions = none\n"
                  "[anything]\ncommonName = supplied\n");
    auto made = openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", (dir_ / "ca.key").string(), "-out", pem().string(), "-days", "3", "-subj",
                         "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"});
    ok_ = made.exitCode == 0;
    if (!ok_) ADD_FAILURE() << "no certificate authority: " << made.out;
  }
  std::filesystem::path pem() const { return dir_ / "ca.pem"; }
  bool ok() const { return ok_; }

  struct Issued {
    std::filesystem::path certificate, key;
  };
  // A server certificate for `dnsName`, valid from `start` to `end` (openssl's YYYYMMDDHHMMSSZ;
  // empty: from now for a day).
  Issued issue(const std::string& file, const std::string& dnsName, const std::string& start = {},
               const std::string& end = {}) {
    Issued out{dir_ / (file + ".pem"), dir_ / (file + ".key")};
    auto csr = dir_ / (file + ".csr");
    auto ext = dir_ / (file + ".ext");
    writeFile(ext, "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                   "subjectAltName=DNS:" + dnsName + "\n");
    auto request = openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                            out.key.string(), "-out", csr.string(), "-subj", "/CN=" + dnsName});
    std::vector<std::string> sign{"ca", "-batch", "-notext", "-config", (dir_ / "ca.cnf").string(), "-in",
                                  csr.string(), "-out", out.certificate.string(), "-extfile", ext.string()};
    if (start.empty()) {
      sign.insert(sign.end(), {"-days", "1"});
    } else {
      sign.insert(sign.end(), {"-startdate", start, "-enddate", end});
    }
    auto signed_ = openssl(sign);
    if (request.exitCode != 0 || signed_.exitCode != 0)
      ADD_FAILURE() << "no certificate for " << dnsName << ": " << request.out << signed_.out;
    return out;
  }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

// nginx as the service's TLS front on 127.0.0.1:443, handing every request to the local
// service; its access log names each request that passed.
class TlsFront {
 public:
  TlsFront(const std::filesystem::path& dir, int servicePort) : dir_(dir / "nginx"), port_(servicePort) {
    for (const char* sub : {"tmp", "logs"}) std::filesystem::create_directories(dir_ / sub);
  }
  ~TlsFront() { stop(); }
  // Serves `certificate` from now on (the connections open so far end with the old one).
  bool start(const Authority::Issued& certificate) {
    stop();
    const std::string d = dir_.string();
    writeFile(dir_ / "nginx.conf",
              "daemon off;\nmaster_process off;\npid " + d + "/nginx.pid;\nerror_log " + d +
                  "/logs/error.log info;\nevents {}\nhttp {\n  access_log " + d + "/logs/access.log;\n"
                  "  client_body_temp_path " + d + "/tmp/body;\n  proxy_temp_path " + d + "/tmp/proxy;\n"
                  "  fastcgi_temp_path " + d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
                  "  scgi_temp_path " + d + "/tmp/scgi;\n"
                  "  server {\n    listen 127.0.0.1:443 ssl;\n    ssl_certificate " + certificate.certificate.string() +
                  ";\n    ssl_certificate_key " + certificate.key.string() + ";\n"
                  "    location / {\n      proxy_pass http://127.0.0.1:" + std::to_string(port_) + ";\n"
                  "      proxy_set_header Host $host;\n      proxy_http_version 1.1;\n      proxy_buffering off;\n"
                  "      proxy_read_timeout 3600s;\n    }\n  }\n}\n");
    child_ = std::make_unique<Child>(std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf",
                                                              "-e", d + "/logs/error.log"},
                                     std::map<std::string, std::string>{}, dir_ / "logs/stdout.log");
    return waitFor([&] { return listening(443); }, 10);
  }
  void stop() {
    child_.reset();
    waitFor([&] { return !listening(443); }, 5);
  }
  std::string log() const { return files::read(dir_ / "logs/error.log").value_or(""); }
  // Connections that ended in the handshake: each is a client that refused the certificate.
  int refusedHandshakes() const { return occurrences(log(), "while SSL handshaking"); }

  // Whether something takes connections on 127.0.0.1:`port`.
  static bool listening(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (s >= 0) ::close(s);
    return ok;
  }

 private:
  std::filesystem::path dir_;
  int port_;
  std::unique_ptr<Child> child_;
};

// tinyproxy on 127.0.0.1:8888, in a mount namespace of its own whose hosts file sends the
// service's name to the TLS front (the client's own one leads nowhere: only the proxy gets
// through). A mode: passes everything, refuses the service (403), or asks for a password.
class Proxy {
 public:
  enum class Mode { pass, deny, password };
  static constexpr int kPort = 8888;
  static constexpr const char* kUser = "operator";
  static constexpr const char* kPassword = "s3cret-proxy-pass";

  Proxy(const std::filesystem::path& dir, const std::string& hosts) : dir_(dir / "tinyproxy") {
    std::filesystem::create_directories(dir_);
    writeFile(dir_ / "hosts", hosts);
  }
  ~Proxy() { stop(); }
  bool start(Mode mode, const std::string& refusedHost) {
    stop();
    std::string conf = "Port " + std::to_string(kPort) + "\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\n"
                       "ConnectPort 443\nLogLevel Info\nLogFile \"" + (dir_ / "tinyproxy.log").string() +
                       "\"\nMaxClients 50\n";
    if (mode == Mode::deny) {
      writeFile(dir_ / "filter", refusedHost + "\n");
      conf += "Filter \"" + (dir_ / "filter").string() + "\"\nFilterDefaultDeny No\n";
    }
    if (mode == Mode::password) conf += std::string("BasicAuth ") + kUser + " " + kPassword + "\n";
    writeFile(dir_ / "tinyproxy.conf", conf);
    child_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                 "mount --bind \"$0\" /etc/hosts && exec /usr/bin/tinyproxy -d -c \"$1\"",
                                 (dir_ / "hosts").string(), (dir_ / "tinyproxy.conf").string()},
        std::map<std::string, std::string>{}, dir_ / "stdout.log");
    return waitFor([&] { return TlsFront::listening(kPort); }, 10);
  }
  void stop() {
    child_.reset();
    waitFor([&] { return !TlsFront::listening(kPort); }, 5);
  }
  std::string log() const {
    return files::read(dir_ / "tinyproxy.log").value_or("") + files::read(dir_ / "stdout.log").value_or("");
  }
  // Requests that reached the proxy, whatever it answered.
  int requests() const { return occurrences(files::read(dir_ / "tinyproxy.log").value_or(""), "Request (file descriptor"); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Child> child_;
};

}  // namespace e2e::net
