# bash completion for pcsim: its commands, and for each of its arguments
# file names, printers, drives or the words it takes.

# One line a command: its name, then what each argument completes to:
# file, dir, drive, printer, source (lpt1 to lpt3 or a file), command,
# or words of its own separated by '|' (ending in "|file": those words or
# a file).
_pcsim_commands=(
  "mode"
  "status"
  "draw file"
  "pixels file"
  "screenshot file"
  "cursor"
  "page"
  "cursor-shape"
  "palette load|set|reset file"
  "view --crop|file file file"
  "show"
  "monitor --terminal|--square|--scale|--smooth"
  "memory save|load B800|B000|A000|A000:0|A000:1|A000:2|A000:3 file"
  "adapter map-mask|read-map"
  "type"
  "keys --clear"
  "mount drive dir"
  "unmount drive"
  "cd"
  "lpt printer file"
  "lpt-send printer"
  "lpt-end printer"
  "preview --crop|--pages|lpt1|lpt2|lpt3|file source file"
  "set dos-version|memory|printer-timeout|print-job-idle|paper|wait-display on|off"
  "reset"
  "help command"
)

# The words of the command line up to the cursor as pcsim sees them: bash
# splits "C:" and "C:\PATH" at the colon, so a word that follows another
# without a blank is joined to it again.
_pcsim_words() {
  local at=0 i word rest blanks
  _pcsim_line=()
  for ((i = 0; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    rest=${COMP_LINE:at}
    blanks=${rest%%[![:space:]]*}
    at=$((at + ${#blanks} + ${#word}))
    if ((i > 0 && ${#blanks} == 0)); then
      _pcsim_line[-1]+=$word
    else
      _pcsim_line+=("$word")
    fi
  done
}

_pcsim() {
  local cur=${COMP_WORDS[COMP_CWORD]} _pcsim_line
  COMPREPLY=()
  _pcsim_words
  local position=$((${#_pcsim_line[@]} - 1))
  if [ "$position" -eq 1 ]; then
    local names=(--help --version -h) entry
    for entry in "${_pcsim_commands[@]}"; do names+=("${entry%% *}"); done
    COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
    return
  fi
  local entry kinds=()
  for entry in "${_pcsim_commands[@]}"; do
    if [ "${entry%% *}" = "${_pcsim_line[1]}" ]; then
      read -r -a kinds <<<"$entry"
      break
    fi
  done
  local kind=${kinds[position - 1]:-}
  local IFS=$'\n'
  case $kind in
    "") ;;
    file) COMPREPLY=($(compgen -f -- "$cur")) ;;
    dir) COMPREPLY=($(compgen -d -- "$cur")) ;;
    drive) [[ $cur == *:* ]] ||
             COMPREPLY=($(compgen -W "$(printf '%s:\n' {A..Z})" -- "${cur^^}")) ;;
    printer) COMPREPLY=($(compgen -W $'1\n2\n3' -- "$cur")) ;;
    source) COMPREPLY=($(compgen -W $'lpt1\nlpt2\nlpt3' -- "$cur")
                       $(compgen -f -- "$cur")) ;;
    command) COMPREPLY=($(for entry in "${_pcsim_commands[@]}"; do
                            echo "${entry%% *}"; done | grep -- "^$cur")) ;;
    *"|file") kind=${kind%|file}
              COMPREPLY=($(compgen -W "${kind//|/$'\n'}" -- "$cur")
                         $(compgen -f -- "$cur"))
              kind=file ;;
    *) COMPREPLY=($(compgen -W "${kind//|/$'\n'}" -- "$cur")) ;;
  esac
  case $kind in
    file|dir|source) compopt -o filenames 2>/dev/null ;;
  esac
}

complete -F _pcsim pcsim
