#pragma once
// Stands in for the client's dialogs: answers every alert at once with the chosen button and
// keeps what it was shown.
#include <functional>
#include <vector>

#include "app/Dialogs.h"

class AnsweringPresenter : public AlertPresenter {
 public:
  int button = 0;
  std::vector<Alert> shown;
  void present(const Alert& alert, std::function<void(int)> answered) override {
    shown.push_back(alert);
    answered(button);
  }
};
