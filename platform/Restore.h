#pragma once

class QWidget;

// Brings a top-level window back to the user: shown, in its normal state whatever the window
// manager made of it (minimised, alone or with its owner; shaded), in front and asked to take the
// keyboard. Where the window system lets no program un-minimise its own window (Wayland), the
// compositor does it when it grants the activation.
void bringBack(QWidget *window);
