/*
 * Keeps the conversations, the event feed and the records of replies and answers in memory under
 * one mutex. Calls that change a conversation find or create it, edit it, then publish an entry
 * with a snapshot of it and the totals; seed skips the feed. A reader takes state() for the full
 * picture and its "last" number, then asks events() for what came after. The private helpers take
 * no lock and need mutex_ held by the caller, while the public methods lock it themselves and so
 * must not be called with it held.
 */
#include "devservice/Cabinet.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace devservice {

namespace {

const ServiceError kNoDialog{404, "not_found", "Диалог не найден"};

constexpr size_t kPreviewBytes = 200;

// Strips ASCII whitespace only. Blank text returns early, so find_last_not_of is sure to find
// something: for "  hi " b is 2, the last is 3, and 3 - 2 + 1 keeps two bytes.
std::string trimmed(const std::string& s) {
  const char* space = " \t\r\n";
  auto b = s.find_first_not_of(space);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// At most `limit` bytes, never cutting a UTF-8 sequence in two.
std::string shortened(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s;
  // s[end] is the first byte left out. If a two-byte letter sits at 199 and 200 with a limit of
  // 200, s[200] is a continuation byte, so end steps back to 199 and the whole letter goes.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end) + "…";
}

// A name from the caller, or nothing when it is absent or blank.
std::optional<std::string> given(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  auto t = trimmed(*name);
  if (t.empty()) return std::nullopt;
  return t;
}

std::optional<ServiceError> checkName(const std::optional<std::string>& name) {
  if (name && name->size() > Cabinet::kNameLimit)
    return ServiceError{422, "invalid", "Слишком длинное имя"};
  return std::nullopt;
}

const char* const kVisitors[] = {"Анна",      "Игорь", "Мария",  "Дмитрий",
                                 "Екатерина", "Павел", "Ксения", "Артём"};
const char* const kSites[] = {"shop.example.com", "tours.example.ru", "clinic.example.org"};

}  // namespace

// The clock is called with mutex_ held, so it must not call back into Cabinet. seed subtracts ages
// such as 3 * 3600 from it, so it has to count in seconds.
Cabinet::Cabinet(std::function<double()> clock) : clock_(std::move(clock)) {}

void Cabinet::seed() {
  struct Line {
    const char* from;
    const char* text;
    double ago;
  };
  struct Seed {
    const char* visitor;
    const char* site;
    std::vector<Line> lines;
  };
  const Seed seeds[] = {
      {"Алина",
       "clinic.example.org",
       {{"visitor", "Можно перенести запись к стоматологу на пятницу?", 26 * 3600},
        {"operator", "Конечно, перенесли на пятницу, 10:30.", 26 * 3600 - 120},
        {"visitor", "Отлично, спасибо!", 26 * 3600 - 180}}},
      {"Михаил",
       "tours.example.ru",
       {{"visitor", "Есть ли места в туре на Байкал на 12 июля?", 3 * 3600},
        {"operator", "Да, осталось три места. Забронировать для вас?", 3 * 3600 - 240}}},
      {"Светлана",
       "shop.example.com",
       {{"visitor", "Добрый день! Заказ №4821 ещё не пришёл, можно узнать статус?", 50 * 60},
        {"operator",
         "Здравствуйте, Светлана! Заказ передан в доставку, курьер привезёт его завтра до 14:00.",
         48 * 60},
        {"visitor", "Спасибо, буду ждать!", 47 * 60}}},
  };
  std::lock_guard lock(mutex_);
  double now = clock_();
  // These are stored without add, which would stamp them with the current time, and without
  // publish, so they show up in state but not in the feed. Each seed needs at least one line, as
  // updated is taken from the last message.
  for (auto& s : seeds) {
    Dialog d;
    d.id = std::to_string(nextDialog_++);
    d.tab = "mine";
    d.visitor = s.visitor;
    d.site = s.site;
    for (auto& l : s.lines) d.messages.push_back(Message{nextMessage_++, l.from, l.text, now - l.ago});
    d.updated = d.messages.back().at;
    dialogs_[d.id] = std::move(d);
  }
}

Cabinet::Dialog* Cabinet::find(const std::string& id) {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const Cabinet::Dialog* Cabinet::find(const std::string& id) const {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

// The caller holds the lock, has checked kDialogLimit and adds the first message. The counter
// moves on even when both names are given.
Cabinet::Dialog& Cabinet::open(const std::optional<std::string>& visitor,
                               const std::optional<std::string>& site) {
  unsigned turn = newcomers_++;
  Dialog d;
  d.id = std::to_string(nextDialog_++);
  d.tab = "queue";
  d.visitor = visitor ? *visitor : kVisitors[turn % std::size(kVisitors)];
  d.site = site ? *site : kSites[turn % std::size(kSites)];
  d.updated = clock_();
  auto id = d.id;
  return dialogs_[id] = std::move(d);
}

void Cabinet::add(Dialog& d, const std::string& from, const std::string& text) {
  double now = clock_();
  d.messages.push_back(Message{nextMessage_++, from, text, now});
  while (d.messages.size() > kMessageLimit) d.messages.pop_front();
  d.updated = now;
}

nlohmann::json Cabinet::summary(const Dialog& d) const {
  nlohmann::json s{{"id", d.id},           {"tab", d.tab},         {"visitor", d.visitor},
                   {"site", d.site},       {"unread", d.unread},   {"handoff", d.handoff},
                   {"updated", d.updated}, {"preview", nullptr},   {"preview_from", nullptr},
                   {"handed_by", d.handoff ? nlohmann::json(d.handedBy) : nlohmann::json()}};
  if (!d.messages.empty()) {
    s["preview"] = shortened(d.messages.back().text, kPreviewBytes);
    s["preview_from"] = d.messages.back().from;
  }
  return s;
}

// unread adds up over both tabs, while inbox counts waiting conversations: one in the queue with 2
// unread and one taken with 1 give 3 and 1.
nlohmann::json Cabinet::totals() const {
  int unread = 0, inbox = 0;
  for (auto& [id, d] : dialogs_) {
    unread += d.unread;
    if (d.tab == "queue") ++inbox;
  }
  return {{"unread", unread}, {"inbox", inbox}};
}

// Call it after the conversation has been changed, since the entry stores a copy of the summary
// and later edits do not reach it. Numbers rise by one with no gaps, which events relies on to
// tell whether something was dropped.
long long Cabinet::publish(const std::string& kind, const Dialog& d, const Message* message) {
  nlohmann::json e{{"seq", ++lastEvent_}, {"kind", kind}, {"dialog", summary(d)}};
  if (message)
    e["message"] = {
        {"id", message->id}, {"from", message->from}, {"text", message->text}, {"at", message->at}};
  // The counts right after this change, so the page can badge each alert as it came.
  e.update(totals());
  events_.push_back(std::move(e));
  while (events_.size() > kEventLimit) events_.pop_front();
  while (served_.size() > kEventLimit) served_.erase(served_.begin());
  return lastEvent_;
}

void Cabinet::remember(std::deque<nlohmann::json>& records, nlohmann::json record) {
  records.push_back(std::move(record));
  while (records.size() > kRecordLimit) records.pop_front();
}

std::variant<Cabinet::Posted, ServiceError> Cabinet::visitorWrites(
    const std::optional<std::string>& dialog, const std::optional<std::string>& visitor,
    const std::optional<std::string>& site, const std::string& text) {
  auto body = trimmed(text);
  if (body.empty()) return ServiceError{422, "invalid", "Укажите текст сообщения"};
  if (body.size() > kTextLimit) return ServiceError{422, "invalid", "Слишком длинное сообщение"};
  if (auto bad = checkName(visitor)) return *bad;
  if (auto bad = checkName(site)) return *bad;

  std::lock_guard lock(mutex_);
  Dialog* d = nullptr;
  if (dialog) {
    d = find(*dialog);
    if (!d) return kNoDialog;
  } else {
    if (dialogs_.size() >= kDialogLimit)
      return ServiceError{429, "too_many", "Слишком много диалогов"};
    // A blank visitor gets a name in turn; a site given empty stays empty.
    d = &open(given(visitor), site ? std::optional(trimmed(*site)) : std::nullopt);
  }
  add(*d, "visitor", body);
  ++d->unread;
  auto seq = publish("message", *d, &d->messages.back());
  return Posted{d->id, d->tab, seq};
}

std::variant<Cabinet::Posted, ServiceError> Cabinet::handOver(
    const std::optional<std::string>& dialog, const std::optional<std::string>& from,
    const std::optional<std::string>& note) {
  if (auto bad = checkName(from)) return *bad;
  auto remark = note ? trimmed(*note) : std::string();
  if (remark.size() > kTextLimit) return ServiceError{422, "invalid", "Слишком длинная заметка"};

  std::lock_guard lock(mutex_);
  Dialog* d = nullptr;
  if (dialog) {
    d = find(*dialog);
    if (!d) return kNoDialog;
  } else {
    // On equal times >= lets the conversation with the later key win.
    for (auto& [id, candidate] : dialogs_)
      if (candidate.tab == "queue" && (!d || candidate.updated >= d->updated)) d = &candidate;
    if (!d) {
      if (dialogs_.size() >= kDialogLimit)
        return ServiceError{429, "too_many", "Слишком много диалогов"};
      d = &open(std::nullopt, std::nullopt);
      // Gives visitor_text something to find below. This message gets no feed entry of its own;
      // the handoff entry is the one that reports the new conversation.
      add(*d, "visitor", "Здравствуйте! Мне сказали, что вы поможете с моим вопросом.");
    }
  }
  d->tab = "mine";
  d->handoff = true;
  d->handedBy = given(from).value_or("Ольга, старший оператор");
  ++d->unread;

  std::string visitorText;
  for (auto it = d->messages.rbegin(); it != d->messages.rend(); ++it) {
    if (it->from == "visitor") {
      visitorText = it->text;
      break;
    }
  }
  add(*d, "system",
      "Диалог передан вам: " + d->handedBy + (remark.empty() ? "" : " — «" + remark + "»"));
  auto seq = publish("handoff", *d, &d->messages.back());
  // publish has just appended this entry and drops old ones from the front, so back() is the right
  // one while the lock is held. The top-level "from" names the colleague, whereas message.from is
  // "system".
  auto& e = events_.back();
  e["from"] = d->handedBy;
  e["note"] = remark;
  e["visitor_text"] = visitorText;
  return Posted{d->id, d->tab, seq};
}

std::variant<nlohmann::json, ServiceError> Cabinet::answer(const std::string& dialog,
                                                           const std::string& tab,
                                                           const std::string& operatorEmail) {
  std::lock_guard lock(mutex_);
  auto* d = find(dialog);
  if (!d) return kNoDialog;
  // The system line is added only when the conversation changes tab; one already in "mine" still
  // has its unread count cleared and an entry published.
  if (d->tab != "mine") {
    d->tab = "mine";
    add(*d, "system", "Вы подключились к диалогу");
  }
  d->unread = 0;
  remember(answers_,
           {{"dialog", dialog}, {"tab", tab}, {"operator", operatorEmail}, {"at", clock_()}});
  publish("answer", *d, nullptr);
  return summary(*d);
}

std::variant<nlohmann::json, ServiceError> Cabinet::reply(const std::string& dialog,
                                                          const std::string& tab,
                                                          const std::string& text,
                                                          const std::string& operatorEmail) {
  auto body = trimmed(text);
  if (body.empty()) return ServiceError{422, "invalid", "Введите текст ответа"};
  if (body.size() > kTextLimit) return ServiceError{422, "invalid", "Слишком длинный ответ"};

  std::lock_guard lock(mutex_);
  auto* d = find(dialog);
  if (!d) return kNoDialog;
  // Checked after the text and the conversation, so a 422 or 404 does not use up a planned
  // failure. With times at 2, two replies fail, the second drops the plan, and the third goes
  // through.
  if (replyPlan_) {
    ServiceError planned{replyPlan_->status, "reply_failed", replyPlan_->message};
    if (--replyPlan_->times <= 0) replyPlan_.reset();
    return planned;
  }
  d->tab = "mine";
  d->unread = 0;
  add(*d, "operator", body);
  remember(replies_, {{"dialog", dialog},
                      {"tab", tab},
                      {"text", body},
                      {"operator", operatorEmail},
                      {"at", clock_()}});
  publish("reply", *d, &d->messages.back());
  return summary(*d);
}

std::variant<nlohmann::json, ServiceError> Cabinet::markRead(const std::string& dialog) {
  std::lock_guard lock(mutex_);
  auto* d = find(dialog);
  if (!d) return kNoDialog;
  // Nothing is published when there was nothing unread, so repeated calls do not push older
  // entries out of the feed.
  if (d->unread > 0) {
    d->unread = 0;
    publish("read", *d, nullptr);
  }
  return summary(*d);
}

nlohmann::json Cabinet::state() const {
  std::lock_guard lock(mutex_);
  std::vector<const Dialog*> order;
  for (auto& [id, d] : dialogs_) order.push_back(&d);
  std::sort(order.begin(), order.end(), [](auto a, auto b) { return a->updated > b->updated; });
  auto list = nlohmann::json::array();
  for (auto* d : order) list.push_back(summary(*d));
  // "last" is read under the same lock as the list, so polling events from that number neither
  // misses nor repeats a change.
  nlohmann::json out{{"now", clock_()}, {"last", lastEvent_}, {"dialogs", list}};
  out.update(totals());
  return out;
}

nlohmann::json Cabinet::events(long long after) const {
  std::lock_guard lock(mutex_);
  nlohmann::json out{{"now", clock_()}, {"last", lastEvent_}, {"events", nlohmann::json::array()}};
  long long oldestKept = events_.empty() ? lastEvent_ + 1 : events_.front()["seq"].get<long long>();
  // Example: 1500 entries published, 501 to 1500 kept. A caller at 500 gets them all; a caller at
  // 499 has lost entry 500 and is told to reset. A number above lastEvent_ was not issued by this
  // object.
  if (after > lastEvent_ || (after < lastEvent_ && after < oldestKept - 1)) {
    out["reset"] = true;
    return out;
  }
  for (auto& e : events_)
    if (long long seq = e["seq"].get<long long>(); seq > after) {
      out["events"].push_back(e);
      // try_emplace keeps the first time when another poll fetches the same entry.
      served_.try_emplace(seq, clock_());
    }
  return out;
}

std::optional<double> Cabinet::servedAt(long long seq) const {
  std::lock_guard lock(mutex_);
  auto it = served_.find(seq);
  if (it == served_.end()) return std::nullopt;
  return it->second;
}

std::optional<nlohmann::json> Cabinet::conversation(const std::string& dialog) const {
  std::lock_guard lock(mutex_);
  auto* d = find(dialog);
  if (!d) return std::nullopt;
  auto out = summary(*d);
  out["messages"] = nlohmann::json::array();
  for (auto& m : d->messages)
    out["messages"].push_back({{"id", m.id}, {"from", m.from}, {"text", m.text}, {"at", m.at}});
  return out;
}

void Cabinet::failReplies(ReplyPlan plan) {
  std::lock_guard lock(mutex_);
  // A stored plan thus has at least one failure left, which the countdown in reply counts on.
  if (plan.times <= 0)
    replyPlan_.reset();
  else
    replyPlan_ = std::move(plan);
}

nlohmann::json Cabinet::replies() const {
  std::lock_guard lock(mutex_);
  return nlohmann::json(replies_);
}

nlohmann::json Cabinet::answers() const {
  std::lock_guard lock(mutex_);
  return nlohmann::json(answers_);
}

nlohmann::json Cabinet::conversations() const {
  // conversation locks mutex_ itself and std::mutex is not recursive, so the ids are copied first
  // and the lock let go. The result is therefore not one snapshot: changes may fall between two
  // conversations.
  std::vector<std::string> ids;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, d] : dialogs_) ids.push_back(id);
  }
  auto out = nlohmann::json::array();
  for (auto& id : ids)
    if (auto c = conversation(id)) out.push_back(std::move(*c));
  return out;
}

}  // namespace devservice
