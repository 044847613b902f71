#pragma once
// The name filter: a framed one-line box with a search icon, a bare text field with the hint
// "Filter files by name…", and a clear mark while the filter is not empty. Every edit goes to
// the controller; the field shows the controller's text.

#include "view/rounded_box.h"

class QLineEdit;

namespace quillmere::ui {

class HomePageState;
class IconButton;

class FilterBox : public RoundedBox {
    Q_OBJECT
public:
    static constexpr int boxHeight = 30;
    /// The field's placeholder, "Filter files by name…", in the user's language.
    static QString hint();

    explicit FilterBox(HomePageState& state, QWidget* parent = nullptr);

    void render();

    QLineEdit* field() const { return m_field; }
    IconButton* clearButton() const { return m_clear; }

private:
    HomePageState& m_state;
    QLineEdit* m_field;
    IconButton* m_clear;
};

} // namespace quillmere::ui
