for i = 6 to 7
  print str$(i) + " x 7 = " + str$(i * 7)
next
wait(0.6)
print lcase$("DONE")
