# Sourced, never run. own_folders DIR: HOME, every XDG folder and the
# pictures folder of this shell, and of all it starts, point into DIR, so a
# tool of ours never reads or writes a user's settings, paintings or album.
own_folders() {
  local d=$1 sub
  for sub in home config data cache state runtime Pictures; do mkdir -p "$d/$sub"; done
  chmod 700 "$d/runtime"
  export HOME=$d/home XDG_CONFIG_HOME=$d/config XDG_DATA_HOME=$d/data XDG_CACHE_HOME=$d/cache \
    XDG_STATE_HOME=$d/state XDG_RUNTIME_DIR=$d/runtime XDG_PICTURES_DIR=$d/Pictures
}
