#pragma once
// Answers the program's message boxes instead of showing them: records each
// box and gives `answer`; the previous handler comes back at the end of scope.
#include "shared/controls/MessageBox.h"

#include <QStringList>
#include <QVector>

struct Boxes {
    QVector<controls::MessageRequest> seen;
    QStringList texts;
    int answer = controls::AnsOK;
    controls::MessageHandler previous;

    Boxes()
    {
        previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            seen.append(r);
            texts << r.text;
            return answer;
        });
    }
    ~Boxes() { controls::setMessageHandler(previous); }
    Boxes(const Boxes &) = delete;
    Boxes &operator=(const Boxes &) = delete;
};
