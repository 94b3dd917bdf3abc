/*
 * Keeps named files in memory, each as a type and a body, and writes by hand the PDF that is one
 * of the two it starts with. An upload has its name and type checked before the lock is taken, so
 * a refused one leaves the map as it was. Reads and writes of the map after construction share one
 * mutex, and lookups hand out copies, which stay usable when the file is replaced afterwards.
 */
#include "devservice/Downloads.h"

#include <cstdio>
#include <iterator>

namespace devservice {

Downloads::Downloads() {
  files_["report.pdf"] = {"application/pdf", onePagePdf("Quorix: weekly report, 128 dialogs")};
  // A type the web view can show, so only the attachment header makes it a download.
  files_["visitors.csv"] = {"text/csv; charset=utf-8",
                            "visitor,site,messages\r\nАлина,clinic.example.org,3\r\n"
                            "Михаил,tours.example.ru,2\r\nСветлана,shop.example.com,3\r\n"};
}

bool Downloads::validName(const std::string& name) {
  // The leading dot rule covers "." and ".." too. The size is counted in bytes.
  if (name.empty() || name.size() > kNameLimit || name[0] == '.') return false;
  // Plain ASCII so the name goes into the header as it is, without quoting rules.
  for (unsigned char c : name) {
    // Slashes, quotes, control characters and the bytes of non-ASCII UTF-8 fail here: "report
    // (1).pdf" passes, "a/b.pdf" does not.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '-' || c == '_' || c == ' ' || c == '(' || c == ')';
    if (!plain) return false;
  }
  return true;
}

std::optional<ServiceError> Downloads::put(const std::string& name, const std::string& type,
                                           std::string body) {
  if (!validName(name)) return ServiceError{422, "invalid", "Недопустимое имя файла"};
  // Printable ASCII passes, spaces included. An empty type passes as well and gets its default
  // when stored.
  for (unsigned char c : type)
    if (c < 0x20 || c >= 0x7f) return ServiceError{422, "invalid", "Недопустимый тип файла"};
  std::lock_guard lock(mutex_);
  // The limit holds back new names only: with 50 files stored, "report.pdf" can still be replaced
  // while a 51st name gets 429.
  if (files_.size() >= kFileLimit && !files_.count(name))
    return ServiceError{429, "too_many", "Слишком много файлов"};
  files_[name] = {type.empty() ? "application/octet-stream" : type, std::move(body)};
  return std::nullopt;
}

std::optional<Downloads::File> Downloads::get(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Downloads::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& [name, file] : files_) out.push_back(name);
  return out;
}

std::string onePagePdf(const std::string& line) {
  std::string text;
  for (char c : line) {
    // Parentheses delimit a PDF string and the backslash escapes, so "a(b)" has to be written as
    // "a\(b\)".
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    text += c;
  }
  std::string stream = "BT /F1 18 Tf 72 760 Td (" + text + ") Tj ET\n";
  // Order matters: the element at index i becomes object i + 1, and references such as "4 0 R"
  // count on that.
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::size(objects); ++i) {
    // Taken before the object is appended, so it is the byte where "N 0 obj" starts; the first is
    // 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // Entry 0 is the head of the free list, so five objects make a table of six.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char entry[24];
    // A cross-reference entry must be exactly 20 bytes, and the space before the line feed makes
    // up the last one.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace devservice
