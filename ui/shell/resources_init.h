#pragma once
// Resources compiled into the static quillmere_ui library are only linked into a program that
// asks for them: every program using the library calls this once, after creating its
// QApplication.

/// Makes the embedded fonts and images available under ":/".
void quillmereInitResources();
