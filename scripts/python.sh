# Sourced by the test command and the source checks' tests: the Python interpreter that
# python3 leads to, found once and exported as WIREFOLD_PYTHON for the checks. A version
# manager's shim in front of python3 takes longer to start than a check of a small tree,
# and the checks' tests run a check a score of times.
if [ -z "${WIREFOLD_PYTHON:-}" ]; then
  WIREFOLD_PYTHON="$(python3 -c 'import sys; print(sys.executable)')"
  export WIREFOLD_PYTHON
fi
