#!/bin/sh
# Stands in for an R that takes its time: notes its process id in r.pid (in
# the run's working folder) and sleeps, so that a test can interrupt grovet
# while R runs and check that R went with it.
cat >/dev/null
echo $$ >r.pid
exec sleep 60
