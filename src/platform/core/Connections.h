#pragma once
#include <sigc++/connection.h>

#include <utility>
#include <vector>

// The connections an owner makes to signals that may still fire while it is being taken apart
// (its model's, a member widget's, its own map and unmap). Declared last among the members, it
// ends first and cuts them all before any other member goes — earlier than sigc::trackable,
// which lets go only once every member and base part has gone.
class Connections {
 public:
  Connections() = default;
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections() { clear(); }

  Connections& operator+=(sigc::connection connection) {
    list_.push_back(std::move(connection));
    return *this;
  }
  void clear() {
    for (auto& connection : list_) connection.disconnect();
    list_.clear();
  }

 private:
  std::vector<sigc::connection> list_;
};
