#pragma once

#include <QDialog>

// The help window: title, version and the help topics.
class TAboutBox : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)

public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;
};

extern TAboutBox *AboutBox;
