# zsh -f zsh_complete.zsh FOLDER LINE: what zsh's Tab completion offers at the end of the
# command line LINE, one "HIT:word" line each (some twice), with the completion functions in
# FOLDER first in fpath. It types LINE and a Tab into an interactive zsh on a pseudo-terminal
# of its own (zpty), as a user would.
zmodload zsh/zpty || exit 3
setup=$(mktemp)
trap 'rm -f $setup' EXIT
cat >$setup <<SETUP
PS1= RPS1= PS2=
# A long list of matches is shown without asking first whether to.
LISTMAX=100000
fpath=(${(q)1} \$fpath)
autoload -Uz compinit && compinit -u -D
# Each word that a completion function adds is printed as well as offered (offered too, so that
# the completion system does not go on to other kinds of match). A call that only asks which
# words would match (-O, -A, -D) adds nothing.
compadd() {
    if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd "\$@"; return; fi
    local -a hits
    builtin compadd -O hits "\$@"
    print -rl -- "" HIT:\${^hits}
    builtin compadd "\$@"
}
# The shell ends once the first completion is done.
comppostfuncs=(exit)
bindkey '^I' complete-word
print READY
SETUP
zpty z zsh -f -i
zpty -w z "source ${(q)setup}"
while zpty -r z line; do [[ $line == READY* ]] && break; done
zpty -w -n z "$2"$'\t'
while zpty -r z line; do print -r -- "$line"; done
