#pragma once
// The top of the work area: "Source folder" over the source zone, "Destination" over the
// destination row.

#include <QWidget>

namespace quillmere::ui {

class DestRow;
class HomePageState;
class SourceZone;

class SourceSection : public QWidget {
    Q_OBJECT
public:
    explicit SourceSection(HomePageState& state, QWidget* parent = nullptr);

    void render();

    SourceZone* zone() const { return m_zone; }
    DestRow* destRow() const { return m_destRow; }

private:
    SourceZone* m_zone;
    DestRow* m_destRow;
};

} // namespace quillmere::ui
