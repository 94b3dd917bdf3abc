#pragma once
#include <glib/gi18n.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/rules/Observable.h"

// This run's downloads as the window lists them, newest first: what each is called, how far
// it has come, how it ended; `changed` after every change. Outlives the cabinets that feed it.
class DownloadsModel : public Observable {
 public:
  enum class State { running, finished, failed };
  enum class Failure { network, cancelled, noFolder, destination, other };
  struct Entry {
    unsigned id = 0;
    std::string name;
    std::filesystem::path file;  // the saved file; empty until the destination is made
    unsigned long long received = 0;
    unsigned long long total = 0;  // 0: the service did not say
    State state = State::running;
    Failure failure = Failure::other;  // when failed
  };

  // A new running entry under `name` (until the file is known); its id.
  unsigned add(const std::string& name);
  // The file is made: the entry takes its name.
  void setFile(unsigned id, const std::filesystem::path& file);
  void progress(unsigned id, unsigned long long received, unsigned long long total);
  void finish(unsigned id);
  void fail(unsigned id, Failure why);

  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(unsigned id) const;
  size_t runningCount() const;

 private:
  Entry* entry(unsigned id);

  std::vector<Entry> entries_;
  unsigned next_ = 1;
};

// What the list shows of an entry, and what it offers.
namespace downloads {

// A message id: the list shows it through _().
inline constexpr const char* kButtonTitle = N_("Загрузки");

// "512 Б", "12 КБ", "1,5 МБ", "2,0 ГБ" (binary units, one decimal below 10).
std::string sizeText(unsigned long long bytes);
// Running: "1,2 МБ из 3,4 МБ" (or just what came, when the size is not known); finished: the
// size; failed: why.
std::string statusText(const DownloadsModel::Entry& entry);
std::string failureText(DownloadsModel::Failure why);
// 0–1 while running with a known size, 1 when finished; nothing when not known.
std::optional<double> fraction(const DownloadsModel::Entry& entry);
// "Показать в папке" and "Открыть" are offered only for a finished file.
bool offersFile(const DownloadsModel::Entry& entry);
// The footer button's title: "Загрузки", or "Загрузка… 45 %" while something runs.
std::string buttonText(const DownloadsModel& model);
// A file:// URI of an absolute path, every byte outside the unreserved set and "/" escaped.
std::string fileUri(const std::filesystem::path& file);

}  // namespace downloads
