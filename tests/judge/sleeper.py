# Too slow by the wall clock: sleeps, using no CPU time.
import time

time.sleep(60)
