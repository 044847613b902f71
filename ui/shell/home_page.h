#pragma once
// The host of the application's single screen: the header bar on top and the screen's body
// below it, over the background colour. The body starts empty; the home screen puts its
// content there with setBody().

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillmere::ui {

class HeaderBar;

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(std::optional<QString> initialSource, QWidget* parent = nullptr);

    /// The folder given on the command line, if it named an existing folder.
    const std::optional<QString>& initialSource() const { return m_initialSource; }
    HeaderBar* header() const { return m_header; }
    /// The widget below the header (an empty one until setBody()).
    QWidget* body() const { return m_body; }
    /// Replaces the body; the page takes ownership and deletes the previous body.
    void setBody(QWidget* body);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_initialSource;
    QVBoxLayout* m_layout;
    HeaderBar* m_header;
    QWidget* m_body;
};

} // namespace quillmere::ui
