#pragma once
// The label over a region of the home screen ("Source folder", "Destination", "Files",
// "Mode & Conflict Resolution", "Output Log"): the text unchanged, small medium-weight Inter,
// slightly letter-spaced, in textMuted.

#include <QLabel>

namespace quillmere::ui {

class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace quillmere::ui
