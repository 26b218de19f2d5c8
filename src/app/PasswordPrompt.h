#pragma once

#include "app/UserAccounts.h"

class QWidget;

namespace sd {

// The input box the user windows ask passwords with (input shown as "*").
UserAccounts::Prompt passwordInputBox(QWidget *parent);

} // namespace sd
