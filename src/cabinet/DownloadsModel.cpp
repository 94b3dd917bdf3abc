/*
 * Keeps the list of downloads and turns its entries into the texts, fractions and URIs a view
 * shows. An entry starts running in add(), may receive a file and byte counts, and leaves that
 * state once, through finish() or fail(); after that the mutators ignore it, as they ignore
 * unknown ids. The change signal goes out after the fields are written, so listeners read a
 * consistent entry.
 */
#include "cabinet/DownloadsModel.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Translation.h"

unsigned DownloadsModel::add(const std::string& name) {
  Entry e;
  e.id = next_++;
  e.name = name;
  // Inserting at the front shifts the other entries, so pointers from entry() or find() do not
  // survive an add().
  entries_.insert(entries_.begin(), e);
  changed.emit();
  return e.id;
}

DownloadsModel::Entry* DownloadsModel::entry(unsigned id) {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

const DownloadsModel::Entry* DownloadsModel::find(unsigned id) const {
  for (const auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

void DownloadsModel::setFile(unsigned id, const std::filesystem::path& file) {
  Entry* e = entry(id);
  if (!e || e->state != State::running) return;
  e->file = file;
  // A path ending in a slash has no filename; the name given to add() then stays.
  if (!file.filename().empty()) e->name = file.filename().string();
  changed.emit();
}

void DownloadsModel::progress(unsigned id, unsigned long long received, unsigned long long total) {
  Entry* e = entry(id);
  if (!e || e->state != State::running) return;
  // Repeated counts emit nothing, which spares listeners a needless refresh.
  if (e->received == received && e->total == total) return;
  e->received = received;
  e->total = total;
  changed.emit();
}

void DownloadsModel::finish(unsigned id) {
  Entry* e = entry(id);
  if (!e || e->state != State::running) return;
  e->state = State::finished;
  // The total may be unknown or too small: 500 bytes received with total 0 end as 500 of 500.
  if (e->total < e->received) e->total = e->received;
  changed.emit();
}

void DownloadsModel::fail(unsigned id, Failure why) {
  Entry* e = entry(id);
  if (!e || e->state != State::running) return;
  e->state = State::failed;
  e->failure = why;
  changed.emit();
}

size_t DownloadsModel::runningCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state == State::running; }));
}

namespace downloads {

std::string sizeText(unsigned long long bytes) {
  static const char* const units[] = {N_("КБ"), N_("МБ"), N_("ГБ"), N_("ТБ")};
  if (bytes < 1024) return std::to_string(bytes) + " " + _("Б");
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // Stops at the last unit, where larger values just keep growing. 1048576 bytes give 1024, then 1
  // with unit 1, the second name.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // 1536 bytes give 1.5, split into 1 and 15 % 10 = 5. From 10 up the fraction is cut off, so 12.9
  // shows as 12.
  if (value < 10) {
    // One decimal, rounded down so 9.96 never reads as "10,0".
    const double tenths = std::floor(value * 10) / 10;
    // TRANSLATORS: a number with one decimal, the whole part then the tenths.
    return i18n::fill(_("{},{}"), {std::to_string(static_cast<int>(tenths)),
                                   std::to_string(static_cast<int>(std::lround(tenths * 10)) % 10)}) +
           " " + _(units[unit]);
  } else {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  }
  return std::string(text) + " " + _(units[unit]);
}

std::string failureText(DownloadsModel::Failure why) {
  using F = DownloadsModel::Failure;
  switch (why) {
    case F::network: return _("Не удалось загрузить: нет связи с сервером");
    case F::cancelled: return _("Загрузка отменена");
    case F::noFolder: return _("Не удалось сохранить: нет папки «Загрузки»");
    case F::destination: return _("Не удалось записать файл в папку «Загрузки»");
    case F::other: break;
  }
  return _("Не удалось загрузить файл");
}

std::string statusText(const DownloadsModel::Entry& entry) {
  using S = DownloadsModel::State;
  switch (entry.state) {
    case S::failed: return failureText(entry.failure);
    case S::finished: return sizeText(entry.received);
    case S::running: break;
  }
  if (entry.total > 0) return i18n::fill(_("{} из {}"), {sizeText(entry.received), sizeText(entry.total)});
  return sizeText(entry.received);
}

std::optional<double> fraction(const DownloadsModel::Entry& entry) {
  using S = DownloadsModel::State;
  if (entry.state == S::finished) return 1.0;
  if (entry.state != S::running || entry.total == 0) return std::nullopt;
  // The clamp covers a service that sends more than it announced.
  return std::clamp(static_cast<double>(entry.received) / static_cast<double>(entry.total), 0.0, 1.0);
}

bool offersFile(const DownloadsModel::Entry& entry) {
  // finish() does not require an earlier setFile(), so a finished entry may still have no path to
  // open.
  return entry.state == DownloadsModel::State::finished && !entry.file.empty();
}

std::string buttonText(const DownloadsModel& model) {
  unsigned long long received = 0, total = 0;
  bool known = true;
  for (const auto& e : model.entries()) {
    if (e.state != DownloadsModel::State::running) continue;
    received += e.received;
    total += e.total;
    // One running entry without a total leaves the sum incomplete, so no percentage is shown for
    // the whole.
    known = known && e.total > 0;
  }
  if (model.runningCount() == 0) return _(kButtonTitle);
  if (!known || total == 0) return _("Загрузка…");
  // Division rounds down: 30 of 100 and 60 of 100 make 9000 / 200 = 45. The cap holds at 100 when
  // more arrives than was announced.
  const int percent = static_cast<int>(std::min<unsigned long long>(100, received * 100 / total));
  return i18n::fill(_("Загрузка… {} %"), {std::to_string(percent)});
}

std::string fileUri(const std::filesystem::path& file) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out = "file://";
  // Works on bytes, so one UTF-8 letter becomes several escapes: D0 9F gives %D0%9F. The unsigned
  // type keeps c >> 4 within 0 to 15, a valid index into hex.
  for (unsigned char c : file.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace downloads
