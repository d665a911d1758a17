# The player's data folder, where a package's game runs: $XDG_DATA_HOME/nomnik, by default
# ~/.local/share/nomnik (a relative XDG_DATA_HOME is invalid and the default is used). Empty when
# neither names a folder. Plain sh, builtins only: the launcher sources it and the .run's first
# lines carry a copy of it.
case ${XDG_DATA_HOME-} in
/*) nomnik_data=$XDG_DATA_HOME/nomnik ;;
*) nomnik_data=${HOME:+$HOME/.local/share/nomnik} ;;
esac
