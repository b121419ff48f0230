# bash completion for pcsim: pcsim itself says at each Tab what may come
# next (pcsim help --words), from its tables of commands, settings and
# modes, so this file knows none of them.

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
  local _pcsim_line pcsim=${COMP_WORDS[0]}
  COMPREPLY=()
  _pcsim_words
  [[ $pcsim == "~/"* ]] && pcsim=$HOME/${pcsim#"~/"}
  # The word being completed as pcsim sees it, and the part of it before
  # bash's last word break, which the candidates lose.
  local full=${_pcsim_line[-1]}
  local cur=${COMP_WORDS[COMP_CWORD]}
  [[ $cur == : ]] && cur=
  local broken=${full:0:${#full}-${#cur}}
  local line words=() files= dirs= drives=
  while IFS= read -r line; do
    case $line in
      :file) files=1 ;;
      :dir) dirs=1 ;;
      :drive) drives=1 ;;
      *) words+=("${line%%$'\t'*}") ;;
    esac
  done < <("$pcsim" help --words "${_pcsim_line[@]:1:${#_pcsim_line[@]}-2}" 2>/dev/null)
  [[ -n $drives ]] && full=${full^^}
  local IFS=$'\n' word
  for word in "${words[@]}"; do
    [[ $word == "$full"* && $word != "$broken" ]] &&
      COMPREPLY+=("${word#"$broken"}")
  done
  [[ -n $files ]] && COMPREPLY+=($(compgen -f -- "$cur"))
  [[ -n $dirs ]] && COMPREPLY+=($(compgen -d -- "$cur"))
  if [[ -n $files$dirs ]]; then compopt -o filenames 2>/dev/null; fi
  return 0
}

complete -F _pcsim pcsim
