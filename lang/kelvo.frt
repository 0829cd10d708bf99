; Textes de l'interface de Kelvo, français.
; Avec Language=frt dans la section [Main] de kelvo.ini, Kelvo utilise ce fichier.
; Dans les messages, \n commence une nouvelle ligne et %s remplace une valeur.

[KELVO]
Packages=Paquets :
AddPkg=Ajouter un paquet
RemPkg=Retirer le paquet
PkgUp=Monter le paquet
PkgDown=Descendre le paquet
Params=Paramètres :
ParamsHint=Indiquez ici les paramètres de ucc pour la compilation
CreateBackup=Créer une copie de sauvegarde des fichiers
ShowLog=Afficher la fenêtre du journal
HideLog=Masquer la fenêtre du journal
Exit=Quitter
Compile=Compiler
Line=Ligne :
Type=Type :
Message=Message :
File=Fichier :
Error=Erreurs
Log=Journal
BrowseExistPkg=Choisir un paquet existant
PkgName=Nom du paquet :
OK=OK
Cancel=Annuler
Yes=Oui
No=Non
DlgConfirmation=Confirmation
DlgInformation=Information
Folders=Dossiers :
PkgFlags=Drapeaux du paquet :
PkgSetting=Réglages de %s...
PkgSettings=Réglages du paquet
Game=Jeu :
GameHint=Choisissez le jeu dont les paquets seront compilés
Options=Options
Name=Nom :
Path=Chemin :
GameIni=INI du jeu :
Add=Ajouter
Apply=Appliquer
FindGames=Chercher les jeux
Delete=Supprimer
DeleteAll=Tout supprimer
BrowseFolder=Choisir un dossier
BrowseIni=Choisir le fichier INI
Stop=Arrêter
TickChanged=Cocher les paquets modifiés
FileNotFound=Le fichier %s n'existe pas.
EditorFailed=Impossible de lancer l'éditeur : %s

[Messages]
Msg1=Les paquets ont été compilés sans erreur.
Msg2=Échec de la compilation (voir les erreurs ci-dessus)
Msg3=Compilation terminée sans erreur
Msg4=Retirer le paquet %s de la liste ?
Msg5=Un paquet de ce nom figure déjà dans la liste.
Msg6=Veuillez saisir un nom de paquet.
Msg7=Le nom du paquet doit comporter au moins 4 caractères.
Msg8=Le nom du paquet ne peut contenir que des lettres, des chiffres et des tirets bas.
Msg9=Le dossier du paquet n'existe pas. Faut-il le créer ?
Msg10=Enregistrer maintenant les réglages du paquet ?\nLes dossiers manquants sont créés et le fichier des drapeaux du paquet est réécrit.
Msg11=Compiler maintenant les paquets cochés ?\nLeurs fichiers .u compilés sont d'abord supprimés, puis reconstruits.
Msg12=Chercher maintenant les jeux installés ?\nLes jeux trouvés remplacent la liste actuelle.
Msg13=La liste des paquets a changé. L'enregistrer dans l'INI du jeu ?
Msg14=Veuillez indiquer le nom, le chemin et l'INI du jeu.
