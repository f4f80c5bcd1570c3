[playlist]
File1=/music/one.mp3
Title1=One.mp3
NumberOfEntries=1
File2=x.mp3