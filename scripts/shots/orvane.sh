# Orvane's main window as it starts.
shot orvane-main 6 orvane/Orvane.exe
