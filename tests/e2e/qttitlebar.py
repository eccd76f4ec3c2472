"""The frame Qt 6.4 draws round a Wayland window where the compositor
leaves decoration to the client (cage by default, GNOME's mutter, weston):
qtwayland's default decoration, "bradient". Its title bar holds the close
button, the way a person closes the window there. A window's frame is
what the compositor places (the xdg window geometry Qt sets); positions
are in the desktop's pixels, rectangles (left, top, width, height)."""

# bradient's margins: left, top (the title bar), right, bottom.
MARGINS = (3, 30, 3, 3)
# Its close button: an 18 px square, 8 px in from the frame's right edge,
# centred in the title bar's height.
BUTTON = 18
BUTTON_RIGHT_MARGIN = 8


def client_area(frame):
    """The window's own content inside its frame."""
    left, top, width, height = frame
    return (left + MARGINS[0], top + MARGINS[1],
            width - MARGINS[0] - MARGINS[2], height - MARGINS[1] - MARGINS[3])


def frame_size(client_size):
    """The frame's size round a content of client_size (width, height)."""
    return (client_size[0] + MARGINS[0] + MARGINS[2], client_size[1] + MARGINS[1] + MARGINS[3])


def close_button(frame):
    """The centre of the title bar's close button: Qt closes the window when
    the left button goes down and up there."""
    left, top, width, _ = frame
    return (left + width - BUTTON_RIGHT_MARGIN - BUTTON // 2, top + MARGINS[1] // 2)
