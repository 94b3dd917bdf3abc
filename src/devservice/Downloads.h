#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devservice/ServiceError.h"

namespace devservice {

// The files the cabinet offers under /app/files/NAME, each served as an attachment. Starts
// with a weekly report (PDF) and a visitors list (CSV); tests add their own. Thread-safe.
class Downloads {
 public:
  static constexpr size_t kFileLimit = 50;
  static constexpr size_t kNameLimit = 100;

  struct File {
    std::string type;
    std::string body;
  };

  Downloads();

  // Adds or replaces a file; names are one plain path component.
  std::optional<ServiceError> put(const std::string& name, const std::string& type,
                                  std::string body);
  std::optional<File> get(const std::string& name) const;
  std::vector<std::string> names() const;

  static bool validName(const std::string& name);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
};

// A one-page PDF with a line of text, cross-reference offsets computed.
std::string onePagePdf(const std::string& line);

}  // namespace devservice
