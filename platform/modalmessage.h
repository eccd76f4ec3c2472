#pragma once

#include "messagebox.h"

class QWidget;

namespace zappomat {

// A modal box with one OK button and no icon, titled "zappomat".
class ModalMessage : public MessageBox {
public:
    explicit ModalMessage(QWidget *parent) : owner(parent) {}

    void ShowModalMessage(const std::string &utf8) override;

private:
    QWidget *owner;
};

} // namespace zappomat
