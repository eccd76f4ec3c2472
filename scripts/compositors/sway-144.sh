# sway as sway.sh sets it up, with the output at 144 Hz.
# Sourced; see wayland-session.sh for the functions' contract.
refresh=144
# shellcheck source=sway.sh
. "$(dirname "${BASH_SOURCE[0]}")/sway.sh"
