# The unprivileged user that the rigs run desktops as, shared by parallel
# runs (wayland-session.sh, x11-session.sh). Sourced by a script running as
# root. rig_user_enter creates the user when missing and holds a shared
# lock on $rig_users_lock while the run lives, on fd 8, which the user's
# processes must not inherit (8>&-); creating the user and taking that lock
# happen under $rig_lock, so that no run removes the user while another one
# is about to use it. rig_user_leave, from the run's clean-up, lets go and,
# as the last run to end, removes the user if a run created it; a user that
# existed before stays.

rig_user=zappomat-rig
rig_lock=/run/zappomat-rig.lock
rig_users_lock=/run/zappomat-rig.users
rig_created_mark=/run/zappomat-rig.created

rig_user_enter() {
    exec 9>"$rig_lock"
    flock 9
    if ! id -u "$rig_user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$rig_user"
        : >"$rig_created_mark"
    fi
    exec 8>"$rig_users_lock"
    flock -s 8
    exec 9>&-
}

rig_user_leave() {
    exec 8>&- 9>&-
    (
        flock 9
        if flock -n -x 8 && [ -e "$rig_created_mark" ]; then
            for _ in $(seq 40); do pgrep -u "$rig_user" >/dev/null || break; sleep 0.05; done
            userdel "$rig_user" 2>/dev/null || true
            rm -f "$rig_created_mark"
        fi
    ) 9>"$rig_lock" 8>"$rig_users_lock"
}
