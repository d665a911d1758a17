# makeself's header for the .run (make-run.sh passes it with --header): makeself's own header,
# unchanged, behind our first lines. makeself counts the lines this writes to find its
# payload, so both parts are counted.
. "$NOMNIK_MAKESELF_HEADER" || exit 1
cat "$NOMNIK_RUN_STUB" "$archname" >"$archname.stub" && mv -f "$archname.stub" "$archname" || exit 1
